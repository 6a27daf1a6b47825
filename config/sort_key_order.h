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

// Where a sorted list box that is given items 0 .. count-1 one at a time, in index order, puts
// the items it compares equal. It finds each new item's place by halving the span of the n items
// it holds, 0 to n-1, at (low + high) / 2; it puts the item in front of the first equal item the
// halving lands on, or, when none is equal, where the halving ends.
// `order` holds the items sorted, each run of equal items together; sameAsPrevious[p] is nonzero
// when the item at place p equals the one at p-1 (sameAsPrevious[0] is not read). Rearranges the
// items within each run to the places the one-at-a-time insertion gives them. False, with order
// as it was, when there is no memory for the work.
bool PlaceEqualRunsAsInserted(std::int32_t* order, const unsigned char* sameAsPrevious, std::int32_t count);
