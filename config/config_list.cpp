#include "config/config_list.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// A new array of `count` records (count > 0), or null when the size does not fit in size_t or
// the allocation fails.
ConfigRecord* AllocateRecords(std::int32_t count, ConfigAllocateFn allocate) {
    if (count <= 0 || static_cast<std::uint64_t>(count) > SIZE_MAX / sizeof(ConfigRecord)) return nullptr;
    return static_cast<ConfigRecord*>(allocate(static_cast<std::size_t>(count) * sizeof(ConfigRecord)));
}

// Only the ASCII capitals are folded: names are 8-bit ANSI text, and no code page's other
// letters are treated as equal to anything.
unsigned char FoldAsciiCase(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

}  // namespace

void* DefaultConfigAllocate(std::size_t bytes) { return std::malloc(bytes); }

void DefaultConfigFree(void* block) { std::free(block); }

bool AppendConfigRecord(ConfigRecord*& records, std::int32_t& count, const ConfigRecord& record,
                        ConfigAllocateFn allocate, ConfigFreeFn release) {
    if (count < 0 || count == INT32_MAX) return false;
    ConfigRecord* grown = AllocateRecords(count + 1, allocate);
    if (!grown) return false;
    if (count > 0) std::memcpy(grown, records, static_cast<std::size_t>(count) * sizeof(ConfigRecord));
    // `record` may lie in the old array, so it is copied before that array is freed.
    std::memcpy(&grown[count], &record, sizeof(ConfigRecord));
    if (records) release(records);
    records = grown;
    ++count;
    return true;
}

bool RemoveConfigRecord(ConfigRecord*& records, std::int32_t& count, std::int32_t index,
                        ConfigAllocateFn allocate, ConfigFreeFn release) {
    if (!records || index < 0 || index >= count) return false;
    ConfigRecord* shrunk = nullptr;
    if (count > 1) {
        shrunk = AllocateRecords(count - 1, allocate);
        if (!shrunk) return false;
        const auto before = static_cast<std::size_t>(index);
        const auto after = static_cast<std::size_t>(count - 1 - index);
        std::memcpy(shrunk, records, before * sizeof(ConfigRecord));
        std::memcpy(shrunk + before, records + before + 1, after * sizeof(ConfigRecord));
    }
    release(records);
    records = shrunk;
    --count;
    return true;
}

void ClearConfigRecords(ConfigRecord*& records, std::int32_t& count, ConfigFreeFn release) {
    if (records) release(records);
    records = nullptr;
    count = 0;
}

std::int32_t IndexOfConfigRecord(const ConfigRecord* records, std::int32_t count, const ConfigRecord* record) {
    // Compared for equality slot by slot: ordering pointers that may lie outside the array is
    // not defined, and an address inside a record is not a record.
    if (!records || !record) return -1;
    for (std::int32_t i = 0; i < count; ++i) {
        if (&records[i] == record) return i;
    }
    return -1;
}

std::int32_t FindSameConfigRecord(const ConfigRecord* records, std::int32_t count, std::int32_t index,
                                  const ConfigRecord& record) {
    if (!records || index < 0 || index >= count) return -1;
    return std::memcmp(&records[index], &record, sizeof record) == 0 ? index : -1;
}

bool ConfigNamesMatch(const char (&a)[kNameFieldSize], const char (&b)[kNameFieldSize], LeadBytePredicate isLeadByte) {
    for (int i = 0; i < kNameFieldSize; ++i) {
        if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) return false;
        if (a[i] == '\0') return true;
        // A lead byte is no ASCII letter, so both names have it here. Their trail bytes may be
        // ASCII letters (Shift-JIS: 83 41 and 83 61 are two different katakana), never folded.
        if (isLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < kNameFieldSize) {
            ++i;
            if (a[i] != b[i]) return false;
            if (a[i] == '\0') return true;
        }
    }
    return true;  // both fill the whole field
}

std::int32_t FindConfigByName(const ConfigRecord* records, std::int32_t count, const char (&name)[kNameFieldSize],
                              LeadBytePredicate isLeadByte) {
    if (!records) return -1;
    for (std::int32_t i = 0; i < count; ++i) {
        if (ConfigNamesMatch(records[i].name, name, isLeadByte)) return i;
    }
    return -1;
}

std::int32_t NeighbourAfterDelete(std::int32_t selection, std::int32_t itemCount) {
    if (selection < 0 || selection >= itemCount) return -1;  // nothing is deleted
    if (selection + 1 < itemCount) return selection + 1;
    if (selection > 0) return selection - 1;
    return -1;
}
