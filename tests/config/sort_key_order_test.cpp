#include "config/sort_key_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Key = std::vector<unsigned char>;

// The keys packed as OrderBySortKeys takes them, and the order it gives.
std::vector<std::int32_t> Order(const std::vector<Key>& keys) {
    std::vector<unsigned char> bytes;
    std::vector<std::uint32_t> starts{0};
    for (const Key& key : keys) {
        bytes.insert(bytes.end(), key.begin(), key.end());
        starts.push_back(static_cast<std::uint32_t>(bytes.size()));
    }
    std::vector<std::int32_t> order(keys.size(), -1);
    OrderBySortKeys(bytes.data(), starts.data(), static_cast<std::int32_t>(keys.size()), order.data());
    return order;
}

// The same order by other means: a stable sort of the indices by the keys as unsigned strings.
std::vector<std::int32_t> ReferenceOrder(const std::vector<Key>& keys) {
    std::vector<std::int32_t> order(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) order[i] = static_cast<std::int32_t>(i);
    std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        return std::lexicographical_compare(keys[a].begin(), keys[a].end(), keys[b].begin(), keys[b].end());
    });
    return order;
}

struct OrderCase {
    const char* what;
    std::vector<Key> keys;
    std::vector<std::int32_t> order;
};

TEST(SortKeyOrder, OrdersByUnsignedBytesThenLengthThenIndex) {
    const OrderCase cases[] = {
        {"one key", {{5, 1, 0}}, {0}},
        {"bytes from 0x80 up come after 0x7F", {{0x80, 1}, {0x7F, 1}, {0xFF}, {0x00, 9}}, {3, 1, 0, 2}},
        {"a key before the longer keys it begins", {{1, 2, 0}, {1, 2}, {}, {1}}, {2, 3, 1, 0}},
        {"equal keys keep their index order", {{3, 1}, {2, 1}, {3, 1}, {2, 1}, {3, 1}}, {1, 3, 0, 2, 4}},
        {"empty keys only", {{}, {}, {}}, {0, 1, 2}},
        {"the first byte that differs decides", {{1, 2, 3, 9}, {1, 2, 4}, {1, 2, 3, 1, 1}}, {2, 0, 1}},
    };
    for (const OrderCase& c : cases) {
        EXPECT_EQ(Order(c.keys), c.order) << c.what;
    }
}

TEST(SortKeyOrder, NoItemsWritesNothing) {
    const std::uint32_t starts[] = {0};
    std::int32_t untouched = -7;
    OrderBySortKeys(nullptr, starts, 0, &untouched);
    EXPECT_EQ(untouched, -7);
}

TEST(SortKeyOrder, MatchesAStableSortOnManyKeysWithTiesAndPrefixes) {
    std::mt19937 random(20261223u);
    for (int round = 0; round < 20; ++round) {
        // A small alphabet and short keys give many equal keys and many keys that begin others.
        std::vector<Key> keys(1 + random() % 3000);
        for (Key& key : keys) {
            key.resize(random() % 5);
            for (unsigned char& byte : key) byte = static_cast<unsigned char>(0x7E + random() % 4);
        }
        ASSERT_EQ(Order(keys), ReferenceOrder(keys)) << "round " << round << ", " << keys.size() << " keys";
    }
}

}  // namespace
