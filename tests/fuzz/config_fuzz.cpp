// libFuzzer target for loading a ".dcf" file. Whatever the bytes: decoding stays inside the
// input and the new array; a refused file gets the reason its header and length call for and
// leaves the outputs as they were; an accepted file's every field is what its bytes say, read
// apart from the codec; it encodes back to its own first 8 + 372 * N bytes and decodes again to
// the same list; without memory a file with records is refused.
//
// The same input is also read as a file whose reported size is not what it holds, as when it
// changes between the size query and the read: its last 8 bytes (little-endian) are the size
// the reader is told, the bytes before them the file. A claim past the end reaches the "file
// shrank" refusal; a count of millions of records with a claim to match reaches the refusal of
// an array the address space cannot hold (in a 32-bit build) or of one past the allocator's cap
// below, so no gigabytes are ever taken.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "config/config_codec.h"
#include "config/config_list.h"
#include "text/text_field.h"

namespace {

void* NoMemory(std::size_t) { return nullptr; }

// The allocator of the claimed-size reads: refuses what a file given here could not fill (the
// fuzzer's inputs are small), and counts the requests and the blocks it hands out and gets back.
constexpr std::size_t kAllocationCap = 1 << 20;
int allocationRequests = 0;
std::size_t lastRequest = 0;
int liveBlocks = 0;
void* CappedAllocate(std::size_t bytes) {
    ++allocationRequests;
    lastRequest = bytes;
    if (bytes > kAllocationCap) return nullptr;
    void* block = std::malloc(bytes);
    if (block) ++liveBlocks;
    return block;
}
void CountedFree(void* block) {
    if (block) --liveBlocks;
    std::free(block);
}

void Require(bool condition) {
    if (!condition) std::abort();
}

// What the format says of a file whose first `available` bytes (at most 8 are looked at) start
// at `header` and whose size is `fileSize`, worked out apart from the codec: "DICE", then a
// signed little-endian count N >= 0, then at least N records.
ConfigFileStatus ExpectedHeaderStatus(const std::uint8_t* header, std::size_t available, std::uint64_t fileSize,
                                      std::int64_t* records) {
    if (available < 4 || std::memcmp(header, "DICE", 4) != 0) return ConfigFileStatus::NotConfigFile;
    if (available < 8) return ConfigFileStatus::Damaged;
    std::int64_t count = 0;
    for (int i = 3; i >= 0; --i) count = count * 256 + header[4 + i];
    if (count >= 0x80000000LL) count -= 0x100000000LL;
    if (count < 0) return ConfigFileStatus::NotConfigFile;
    if (fileSize < 8 + static_cast<std::uint64_t>(count) * 372) return ConfigFileStatus::Damaged;
    *records = count;
    return ConfigFileStatus::Ok;
}

ConfigFileStatus ExpectedStatus(const std::uint8_t* data, std::size_t size, std::int64_t* records) {
    return ExpectedHeaderStatus(data, size, size, records);
}

// A file in memory behind the reader's interface; remembers how much was asked of it.
struct ClaimedFile {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
    std::uint64_t asked;
};

std::size_t ReadClaimedFile(void* context, unsigned char* into, std::size_t bytes) {
    auto* file = static_cast<ClaimedFile*>(context);
    file->asked += bytes;
    const std::size_t left = file->size - file->at;
    const std::size_t given = bytes < left ? bytes : left;
    if (given != 0) std::memcpy(into, file->data + file->at, given);
    file->at += given;
    return given;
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

// A signed 32-bit little-endian field of the file, read apart from the codec.
std::int64_t FileInt32(const std::uint8_t* at) {
    std::int64_t value = 0;
    for (int i = 3; i >= 0; --i) value = value * 256 + at[i];
    return value >= 0x80000000LL ? value - 0x100000000LL : value;
}

// Every field of every record against the file's own bytes, by the offsets the format gives
// (a 36-byte name, then six rows of a 36-byte label and five numbers). Encoding the list back
// cannot see a field that the decoder and the encoder both take from the wrong place.
void CheckFieldsAgainstFile(const ConfigRecord* records, std::int32_t count, const std::uint8_t* file) {
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t* record = file + 8 + 372 * static_cast<std::size_t>(i);
        Require(std::memcmp(records[i].name, record, 36) == 0);
        for (int r = 0; r < 6; ++r) {
            const std::uint8_t* block = record + 36 + 56 * r;
            const RowSetting& row = records[i].rows[r];
            Require(std::memcmp(row.label, block, 36) == 0);
            Require(row.rollEnabled == FileInt32(block + 36));
            Require(row.addTogether == FileInt32(block + 40));
            Require(row.count == FileInt32(block + 44));
            Require(row.sides == FileInt32(block + 48));
            Require(row.modifier == FileInt32(block + 52));
        }
    }
}

bool SameRecords(const ConfigRecord* a, const ConfigRecord* b, std::int32_t count) {
    // Every byte of a record is a field (static_asserts in the record headers), so this compares
    // the fields and nothing else.
    return count == 0 || std::memcmp(a, b, static_cast<std::size_t>(count) * sizeof(ConfigRecord)) == 0;
}

// Reads `file` (all but the input's last 8 bytes) told that its size is `claimed`.
void CheckClaimedSizeRead(const std::uint8_t* file, std::size_t fileSize, std::uint64_t claimed) {
    std::int64_t expectedCount = -1;
    ConfigFileStatus expected = ExpectedHeaderStatus(file, fileSize < 8 ? fileSize : 8, claimed, &expectedCount);
    const bool headerOk = expected == ConfigFileStatus::Ok;
    const std::uint64_t needed = headerOk ? ConfigFileSize(static_cast<std::int32_t>(expectedCount)) : kConfigHeaderSize;
    const std::uint64_t arrayBytes = headerOk ? static_cast<std::uint64_t>(expectedCount) * sizeof(ConfigRecord) : 0;
    // A count whose array the address space cannot hold is refused before anything is asked of
    // the allocator; any other array is asked for once, at its exact size.
    const bool pastAddressSpace = arrayBytes > SIZE_MAX;
    const int expectedRequests = arrayBytes > 0 && !pastAddressSpace ? 1 : 0;
    if (arrayBytes > 0) {
        if (pastAddressSpace || arrayBytes > kAllocationCap) {
            expected = ConfigFileStatus::OutOfMemory;
        } else if (fileSize < needed) {
            expected = ConfigFileStatus::Damaged;  // the file shrank after its size was taken
        }
    }

    ConfigRecord untouched{};
    ConfigRecord* records = &untouched;
    std::int32_t count = -7;
    ClaimedFile source{file, fileSize, 0, 0};
    allocationRequests = 0;
    const ConfigFileStatus status =
        ReadConfigFile(ConfigByteSource{&source, ReadClaimedFile, claimed}, &records, &count, CappedAllocate, CountedFree);
    Require(status == expected);
    Require(allocationRequests == expectedRequests && (expectedRequests == 0 || lastRequest == arrayBytes));
    // The header, then at most the records it announces: never a read past what it needs.
    Require(source.asked <= needed);
    if (status != ConfigFileStatus::Ok) {
        Require(records == &untouched && count == -7);
        Require(liveBlocks == 0);
        return;
    }
    Require(count == expectedCount && (count == 0) == (records == nullptr));
    Require(liveBlocks == (count > 0 ? 1 : 0));

    // What it read is the file's bytes, field for field, and what they decode to from memory.
    CheckFieldsAgainstFile(records, count, file);
    std::vector<unsigned char> again(static_cast<std::size_t>(needed));
    Require(EncodeConfigFile(records, count, again.data(), again.size()));
    Require(std::memcmp(again.data(), file, again.size()) == 0);
    ConfigRecord* decoded = nullptr;
    std::int32_t decodedCount = -1;
    Require(DecodeConfigFile(file, static_cast<std::size_t>(needed), &decoded, &decodedCount) == ConfigFileStatus::Ok);
    Require(decodedCount == count && SameRecords(records, decoded, count));
    ClearConfigRecords(decoded, decodedCount);
    ClearConfigRecords(records, count, CountedFree);
    Require(liveBlocks == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= 8) {
        std::uint64_t claimed = 0;
        for (std::size_t i = 0; i < 8; ++i) claimed = claimed << 8 | data[size - 1 - i];
        CheckClaimedSizeRead(data, size - 8, claimed);
    }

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
    CheckFieldsAgainstFile(records, count, data);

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
