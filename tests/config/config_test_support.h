// Records and allocators shared by the configuration tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/support/config_records.h"

// A record whose every byte is set: the text fields carry a short text, a NUL and then
// non-zero filler, so a copy that stops at the NUL or skips a field shows up.
inline ConfigRecord MakeFilledRecord(const std::string& name, int seed) {
    return WithFillerAfterText(MakeRecord(name, seed), static_cast<unsigned char>(0xA0 + seed));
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
