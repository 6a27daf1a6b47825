#include "config/sort_key_order.h"

#include <algorithm>
#include <cstring>

void OrderBySortKeys(const unsigned char* keyBytes, const std::uint32_t* keyStarts, std::int32_t count,
                     std::int32_t* order) {
    if (count <= 0) return;
    for (std::int32_t i = 0; i < count; ++i) order[i] = i;
    // A total order (the index decides between equal keys), so std::sort needs no stable merge
    // buffer and cannot fail.
    std::sort(order, order + count, [&](std::int32_t a, std::int32_t b) {
        const std::uint32_t lengthA = keyStarts[a + 1] - keyStarts[a];
        const std::uint32_t lengthB = keyStarts[b + 1] - keyStarts[b];
        const std::uint32_t common = lengthA < lengthB ? lengthA : lengthB;
        // memcmp compares as unsigned char; a length of zero compares nothing.
        const int bytes = common == 0 ? 0 : std::memcmp(keyBytes + keyStarts[a], keyBytes + keyStarts[b], common);
        if (bytes != 0) return bytes < 0;
        if (lengthA != lengthB) return lengthA < lengthB;
        return a < b;
    });
}
