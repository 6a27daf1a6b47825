/*
 * Lays out records, headers and whole files as byte strings and finds where two such strings part.
 * FileImage joins one header and its records, and integers are appended one by one instead of
 * copying a struct whole.
 */
#include "tests/window/dcf_image.h"

#include <algorithm>

#include "tests/window/file_bytes.h"

std::string RecordImage(const ConfigRecord& record) {
    std::string out(record.name, sizeof record.name);
    // Each row adds 36 + 5 * 4 = 56 bytes, so six rows after the 36-byte name make 372.
    for (const RowSetting& row : record.rows) {
        out.append(row.label, sizeof row.label);
        AppendInt32(out, row.rollEnabled);
        AppendInt32(out, row.addTogether);
        AppendInt32(out, row.count);
        AppendInt32(out, row.sides);
        AppendInt32(out, row.modifier);
    }
    return out;
}

std::string HeaderImage(std::int32_t count, const char* magic) {
    // Exactly four bytes are read, so `magic` must have that many.
    std::string out(magic, 4);
    AppendInt32(out, count);
    return out;
}

std::string FileImage(const std::vector<ConfigRecord>& records) {
    std::string out = HeaderImage(static_cast<std::int32_t>(records.size()));
    out.reserve(out.size() + records.size() * kConfigRecordSize);
    for (const ConfigRecord& record : records) out += RecordImage(record);
    return out;
}

std::string FirstDifference(const std::string& actual, const std::string& expected) {
    const std::size_t common = std::min(actual.size(), expected.size());
    std::size_t at = 0;
    while (at < common && actual[at] == expected[at]) ++at;
    // When one string is the start of the other, `at` is the shorter length: sizes 8 and 380 can
    // differ first at byte 8.
    if (at == common && actual.size() == expected.size()) return "identical";
    return "sizes " + std::to_string(actual.size()) + " and " + std::to_string(expected.size()) +
           ", first difference at byte " + std::to_string(at);
}
