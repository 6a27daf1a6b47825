// Records and allocators shared by the configuration tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "config/config_record.h"

// A record whose every byte is set: the text fields carry a short text, a NUL and then
// non-zero filler, so a copy that stops at the NUL or skips a field shows up.
inline ConfigRecord MakeRecord(const char* name, int seed) {
    ConfigRecord record;
    std::memset(&record, 0xA0 + seed, sizeof record);
    const std::size_t length = std::strlen(name) < sizeof record.name ? std::strlen(name) : sizeof record.name;
    std::memcpy(record.name, name, length);
    if (length < sizeof record.name) record.name[length] = '\0';
    for (int r = 0; r < kRowCount; ++r) {
        RowSetting& row = record.rows[r];
        row.label[0] = static_cast<char>('a' + r);
        row.label[1] = '\0';
        row.rollEnabled = (r + seed) % 2;
        row.addTogether = (r + seed + 1) % 2;
        row.count = seed * 10 + r;
        row.sides = -(seed + r);
        row.modifier = INT32_MIN + seed + r;
    }
    return record;
}

// Counts the calls that reach the heap, so a test can tell what was allocated and freed.
struct AllocationLog {
    int allocations = 0;
    int frees = 0;
    std::size_t lastBytes = 0;
    void* lastFreed = nullptr;
};
inline AllocationLog allocationLog;

inline void* CountingAllocate(std::size_t bytes) {
    ++allocationLog.allocations;
    allocationLog.lastBytes = bytes;
    return std::malloc(bytes);
}
inline void* FailingAllocate(std::size_t bytes) {
    ++allocationLog.allocations;
    allocationLog.lastBytes = bytes;
    return nullptr;
}
inline void CountingFree(void* block) {
    ++allocationLog.frees;
    allocationLog.lastFreed = block;
    std::free(block);
}
