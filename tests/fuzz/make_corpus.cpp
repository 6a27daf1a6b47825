// Writes the fuzzer's seed files, real ".dcf" files made with the codec plus a few the loader
// must refuse, into the folder given as the only argument:
//   make_config_corpus tests/fuzz/corpus
// The fuzzer also reads each input's last 8 bytes as the size a file reports and the bytes
// before them as the file; the "claims-" seeds are made for that reading.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config/config_codec.h"
#include "tests/support/config_records.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Six rows as the window starts them, under `name`.
ConfigRecord PlainRecord(const char* name) {
    ConfigRecord record{};
    PutTextField(record.name, sizeof record.name, name);
    for (int r = 0; r < kRowCount; ++r) {
        RowSetting& row = record.rows[r];
        PutTextField(row.label, sizeof row.label, "Row " + std::to_string(r + 1));
        row.rollEnabled = r == 0 ? 1 : 0;
        row.addTogether = 1;
        row.count = r + 1;
        row.sides = 6;
        row.modifier = r - 2;
    }
    return record;
}

Bytes Encode(const std::vector<ConfigRecord>& records) {
    const auto count = static_cast<std::int32_t>(records.size());
    Bytes file(static_cast<std::size_t>(ConfigFileSize(count)));
    EncodeConfigFile(records.data(), count, file.data(), file.size());
    return file;
}

void SetCount(Bytes& file, std::int32_t count) {
    unsigned char header[kConfigHeaderSize];
    EncodeConfigHeader(count, header);
    std::memcpy(file.data(), header, sizeof header);
}

// The file followed by the size it is to report (8 bytes, little-endian).
Bytes WithClaimedSize(Bytes file, std::uint64_t claimed) {
    for (int i = 0; i < 8; ++i) file.push_back(static_cast<unsigned char>((claimed >> (8 * i)) & 0xFFu));
    return file;
}

bool Write(const std::string& folder, const char* name, const Bytes& bytes) {
    const std::string path = folder + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];

    // Texts with old bytes after their NUL, as a record edited in place would hold.
    ConfigRecord leftovers = PlainRecord("Goblins");
    std::memcpy(leftovers.name + 8, "old name", 8);
    std::memcpy(leftovers.rows[2].label + 6, "\xC4\xE4\xFF", 3);

    ConfigRecord unterminated = PlainRecord("");
    std::memset(unterminated.name, 'N', sizeof unterminated.name);
    for (RowSetting& row : unterminated.rows) std::memset(row.label, 'L', sizeof row.label);

    ConfigRecord oddNumbers = PlainRecord("odd numbers");
    const std::int32_t values[] = {INT_MIN, INT_MAX, -1, 0, 2, -100000};
    for (int r = 0; r < kRowCount; ++r) {
        RowSetting& row = oddNumbers.rows[r];
        row.rollEnabled = values[r];
        row.addTogether = values[(r + 1) % kRowCount];
        row.count = values[(r + 2) % kRowCount];
        row.sides = values[(r + 3) % kRowCount];
        row.modifier = values[(r + 4) % kRowCount];
    }

    // Not one zero byte in the record: full texts and numbers with four non-zero bytes, so a
    // copy that runs to a NUL runs out of the record.
    ConfigRecord noZeroByte = PlainRecord("");
    std::memset(noZeroByte.name, 'Z', sizeof noZeroByte.name);
    for (int r = 0; r < kRowCount; ++r) {
        RowSetting& row = noZeroByte.rows[r];
        std::memset(row.label, 'a' + r, sizeof row.label);
        row.rollEnabled = 0x01010101;
        row.addTogether = -2;
        row.count = 0x01020304 + r;
        row.sides = 0x7F050607 - r;
        row.modifier = INT_MIN + 0x01010101;
    }

    const Bytes one = Encode({PlainRecord("Sword")});
    Bytes almostMagic = one;
    almostMagic[3] = 'x';
    // Headers that end inside the count: the magic alone, and all but the count's last byte.
    const Bytes magicAlone(kConfigMagic, kConfigMagic + sizeof kConfigMagic);
    Bytes countCutShort = magicAlone;
    countCutShort.insert(countCutShort.end(), {0xFF, 0xFF, 0xFF});
    Bytes lowerCase = one;
    std::memcpy(lowerCase.data(), "dice", 4);
    Bytes truncated = Encode({PlainRecord("first"), PlainRecord("second")});
    truncated.resize(kConfigHeaderSize + kConfigRecordSize + kConfigRecordSize / 2);
    Bytes negative = one;
    SetCount(negative, -1);
    Bytes smallest = one;
    SetCount(smallest, INT_MIN);
    Bytes hugeCount = one;
    SetCount(hugeCount, INT_MAX);
    Bytes trailing = one;
    trailing.insert(trailing.end(), {'e', 'x', 't', 'r', 'a', 0, 0xFF});

    // A file that shrank between the size query and the read, one that grew, and one whose
    // count needs more memory than a 32-bit program can address, each with the size it reports.
    Bytes shrunk = Encode({PlainRecord("first"), PlainRecord("second")});
    shrunk.resize(kConfigHeaderSize + kConfigRecordSize + 100);
    const std::int32_t pastAddressSpace = 20000000;  // 20 million records take 7.4 GB
    Bytes tooMany = one;
    SetCount(tooMany, pastAddressSpace);

    const struct {
        const char* name;
        Bytes bytes;
    } files[] = {
        {"empty-list.dcf", Encode({})},
        {"one-record.dcf", one},
        {"several-records.dcf", Encode({PlainRecord("Dragon"), leftovers, PlainRecord("dragon"), PlainRecord("")})},
        {"unterminated-texts.dcf", Encode({unterminated, PlainRecord("after")})},
        {"odd-numbers.dcf", Encode({oddNumbers})},
        {"no-zero-byte.dcf", Encode({noZeroByte})},
        {"trailing-bytes.dcf", trailing},
        {"lower-case-magic.dcf", lowerCase},
        {"last-letter-of-magic-wrong.dcf", almostMagic},
        {"magic-alone.dcf", magicAlone},
        {"count-cut-short.dcf", countCutShort},
        {"truncated.dcf", truncated},
        {"negative-count.dcf", negative},
        {"int-min-count.dcf", smallest},
        {"int-max-count.dcf", hugeCount},
        {"claims-more-than-it-holds.dcf", WithClaimedSize(shrunk, ConfigFileSize(2))},
        {"claims-less-than-it-holds.dcf", WithClaimedSize(one, kConfigHeaderSize)},
        {"claims-past-address-space.dcf", WithClaimedSize(tooMany, ConfigFileSize(pastAddressSpace))},
        {"claims-its-own-size.dcf", WithClaimedSize(one, ConfigFileSize(1))},
        // A size no count can outgrow: a reader that took a count from 7 bytes would not find the
        // file short of its records.
        {"claims-everything-with-count-cut-short.dcf", WithClaimedSize(countCutShort, UINT64_MAX)},
    };
    for (const auto& file : files) {
        if (!Write(folder, file.name, file.bytes)) {
            std::fprintf(stderr, "cannot write %s/%s\n", folder.c_str(), file.name);
            return 1;
        }
    }
    return 0;
}
