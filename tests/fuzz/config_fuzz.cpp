// libFuzzer target for loading a ".dcf" file. Whatever the bytes: decoding stays inside the
// input and the new array; a refused file gets the reason its header and length call for and
// leaves the outputs as they were; an accepted file encodes back to its own first 8 + 372 * N
// bytes and decodes again to the same list; without memory a file with records is refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "config/config_codec.h"
#include "config/config_list.h"
#include "dice/text_field.h"

namespace {

void* NoMemory(std::size_t) { return nullptr; }

void Require(bool condition) {
    if (!condition) std::abort();
}

// What the format says of these bytes, worked out apart from the codec: "DICE", then a signed
// little-endian count N >= 0, then at least N records.
ConfigFileStatus ExpectedStatus(const std::uint8_t* data, std::size_t size, std::int64_t* records) {
    if (size < 4 || std::memcmp(data, "DICE", 4) != 0) return ConfigFileStatus::NotConfigFile;
    if (size < 8) return ConfigFileStatus::Damaged;
    std::int64_t count = 0;
    for (int i = 3; i >= 0; --i) count = count * 256 + data[4 + i];
    if (count >= 0x80000000LL) count -= 0x100000000LL;
    if (count < 0) return ConfigFileStatus::NotConfigFile;
    if (static_cast<std::uint64_t>(size) < 8 + static_cast<std::uint64_t>(count) * 372) return ConfigFileStatus::Damaged;
    *records = count;
    return ConfigFileStatus::Ok;
}

// The text as the window would show it: the field up to its first NUL, never past its end.
template <std::size_t N>
void CheckTextField(const char (&field)[N]) {
    const FieldText<N> text = ReadTextField(field);
    const std::size_t length = std::strlen(text.text);
    Require(length <= N);
    Require(std::memcmp(text.text, field, length) == 0);
    Require(length == N || field[length] == '\0');
}

bool SameRecords(const ConfigRecord* a, const ConfigRecord* b, std::int32_t count) {
    // Every byte of a record is a field (static_asserts in the record headers), so this compares
    // the fields and nothing else.
    return count == 0 || std::memcmp(a, b, static_cast<std::size_t>(count) * sizeof(ConfigRecord)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::int64_t expectedCount = -1;
    const ConfigFileStatus expected = ExpectedStatus(data, size, &expectedCount);

    // Outputs start as values no load returns, so any write to them on a refusal shows.
    ConfigRecord untouched{};
    ConfigRecord* const kUntouchedRecords = &untouched;
    constexpr std::int32_t kUntouchedCount = -7;

    ConfigRecord* records = kUntouchedRecords;
    std::int32_t count = kUntouchedCount;
    const ConfigFileStatus status = DecodeConfigFile(data, size, &records, &count);
    Require(status == expected);
    if (status != ConfigFileStatus::Ok) {
        Require(records == kUntouchedRecords && count == kUntouchedCount);
        return 0;
    }
    Require(count == expectedCount);
    Require((count == 0) == (records == nullptr));

    // The fields are carried raw: the list encodes back to exactly the bytes it came from.
    std::vector<unsigned char> again(static_cast<std::size_t>(ConfigFileSize(count)));
    Require(again.size() <= size);
    Require(EncodeConfigFile(records, count, again.data(), again.size()));
    Require(std::memcmp(again.data(), data, again.size()) == 0);
    for (std::int32_t i = 0; i < count; ++i) {
        CheckTextField(records[i].name);
        for (const RowSetting& row : records[i].rows) CheckTextField(row.label);
    }

    // And those bytes decode to the same list once more.
    ConfigRecord* reloaded = kUntouchedRecords;
    std::int32_t reloadedCount = kUntouchedCount;
    Require(DecodeConfigFile(again.data(), again.size(), &reloaded, &reloadedCount) == ConfigFileStatus::Ok);
    Require(reloadedCount == count && (count == 0) == (reloaded == nullptr));
    Require(SameRecords(records, reloaded, count));
    ClearConfigRecords(reloaded, reloadedCount);
    ClearConfigRecords(records, count);

    // Without memory the same file is refused as such, and nothing is handed out.
    ConfigRecord* none = kUntouchedRecords;
    std::int32_t noCount = kUntouchedCount;
    const ConfigFileStatus starved = DecodeConfigFile(data, size, &none, &noCount, NoMemory);
    if (again.size() == kConfigHeaderSize) {
        Require(starved == ConfigFileStatus::Ok && none == nullptr && noCount == 0);
    } else {
        Require(starved == ConfigFileStatus::OutOfMemory && none == kUntouchedRecords && noCount == kUntouchedCount);
    }
    return 0;
}
