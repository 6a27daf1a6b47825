// A malloc'd block that is freed on every way out of the function holding it. Window-free.
#pragma once

#include <cstdlib>

struct HeapBlock {
    void* bytes = nullptr;
    HeapBlock() = default;
    HeapBlock(const HeapBlock&) = delete;
    HeapBlock& operator=(const HeapBlock&) = delete;
    ~HeapBlock() { std::free(bytes); }
};
