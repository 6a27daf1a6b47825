// An order of items by their system sort keys, for filling a sorted list box in one pass.
// Window-free: the keys are made elsewhere, here they are only bytes.
#pragma once

#include <cstdint>

// Key i is the bytes keyBytes[keyStarts[i]] up to keyBytes[keyStarts[i + 1]] (keyStarts holds
// count + 1 ascending offsets). Writes 0 .. count-1 into order, sorted by key: bytes compared as
// unsigned values, a key before every longer key it begins; equal keys by index, so the order
// is the same every time for the same keys.
void OrderBySortKeys(const unsigned char* keyBytes, const std::uint32_t* keyStarts, std::int32_t count,
                     std::int32_t* order);
