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

TEST(SortKeyOrder, MatchesAStableSortOnLongKeysThatShareLongBeginnings) {
    std::mt19937 random(20270103u);
    // Beginnings of several lengths around the eight-byte steps the sort reads keys in, and one
    // longer than it follows keys for; zero bytes inside, which tie with a key's end.
    std::vector<Key> beginnings;
    for (std::size_t length : {0u, 7u, 8u, 9u, 16u, 31u, 40u, 600u}) {
        Key beginning(length);
        for (unsigned char& byte : beginning) byte = static_cast<unsigned char>(random() % 3);
        beginnings.push_back(beginning);
    }
    for (int round = 0; round < 20; ++round) {
        std::vector<Key> keys(1 + random() % 3000);
        for (Key& key : keys) {
            key = beginnings[random() % beginnings.size()];
            const std::size_t tail = random() % 20;
            for (std::size_t i = 0; i < tail; ++i) key.push_back(static_cast<unsigned char>(random() % 3));
        }
        for (int twin = 0; twin < 50; ++twin) keys.push_back(keys[random() % keys.size()]);
        std::shuffle(keys.begin(), keys.end(), random);
        ASSERT_EQ(Order(keys), ReferenceOrder(keys)) << "round " << round << ", " << keys.size() << " keys";
    }
}

// Keys that agree up to one byte and differ there, or end there, at every place around the
// eight-byte steps the sort reads keys in: each step's first and last byte, and the byte after.
// Keys of one length apart from those that end, which the sort compares otherwise.
TEST(SortKeyOrder, DecidesAtEveryByteAroundItsEightByteSteps) {
    const Key agreed(26, 5);
    for (std::size_t at = 0; at < agreed.size(); ++at) {
        std::vector<Key> differing{agreed, agreed};
        std::vector<Key> ending{agreed};
        for (unsigned char byte : {0x00, 0x04, 0x06, 0xFF}) {
            Key differs = agreed;
            differs[at] = byte;
            // The last byte differs the other way: a sort that skipped byte `at` would go by it.
            if (at + 1 < differs.size()) differs.back() = static_cast<unsigned char>(0xFF - byte);
            differing.push_back(differs);
            differs.resize(at + 1);  // and ends there
            ending.push_back(differs);
        }
        const Key ends(agreed.begin(), agreed.begin() + static_cast<std::ptrdiff_t>(at));
        for (const Key& tail : {Key{}, Key{}, Key{0}, Key{0, 0}, Key{5}, Key(9, 0)}) {
            Key key = ends;
            key.insert(key.end(), tail.begin(), tail.end());
            ending.push_back(key);
        }
        std::mt19937 random(static_cast<std::uint32_t>(at));
        for (std::vector<Key>* keys : {&differing, &ending}) {
            std::shuffle(keys->begin(), keys->end(), random);
            EXPECT_EQ(Order(*keys), ReferenceOrder(*keys))
                << "keys that agree up to byte " << at << (keys == &ending ? " and end there" : "");
        }
    }
}

// The reference for equal items: a sorted list of classes, given items 0 .. n-1 one at a time,
// each put where the halving of the span 0 .. size-1 lands on an equal class (in front of it),
// else where the halving ends. Items of equal class are equal; a lower class sorts first.
std::vector<std::int32_t> InsertedOneByOne(const std::vector<int>& classes) {
    std::vector<std::int32_t> list;
    for (std::size_t item = 0; item < classes.size(); ++item) {
        long low = 0;
        long high = static_cast<long>(list.size()) - 1;
        long place = -1;
        while (low <= high && place < 0) {
            const long middle = (low + high) / 2;
            const int there = classes[static_cast<std::size_t>(list[static_cast<std::size_t>(middle)])];
            if (there == classes[item]) {
                place = middle;
            } else if (there < classes[item]) {
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
        list.insert(list.begin() + (place >= 0 ? place : low), static_cast<std::int32_t>(item));
    }
    return list;
}

// The order by class, then each run of one class placed as the list box places it.
std::vector<std::int32_t> Placed(const std::vector<int>& classes) {
    std::vector<Key> keys;
    for (int c : classes) keys.push_back({static_cast<unsigned char>(c >> 8), static_cast<unsigned char>(c)});
    std::vector<std::int32_t> order = Order(keys);
    std::vector<unsigned char> same(order.size(), 0);
    for (std::size_t p = 1; p < order.size(); ++p) same[p] = classes[order[p]] == classes[order[p - 1]];
    EXPECT_TRUE(PlaceEqualRunsAsInserted(order.data(), same.data(), static_cast<std::int32_t>(order.size())));
    return order;
}

struct PlacingCase {
    const char* what;
    std::vector<int> classes;
    std::vector<std::int32_t> listed;  // the items top to bottom
};

TEST(SortKeyOrder, EqualItemsStandWhereTheListBoxPutsThemOneByOne) {
    // As a sorted combo box of Wine 8 lists them, given them one at a time.
    const PlacingCase cases[] = {
        {"five equal names (dup, DUP, Dup, dUp, duP)", {0, 0, 0, 0, 0}, {2, 4, 3, 1, 0}},
        {"eight equal names", {0, 0, 0, 0, 0, 0, 0, 0}, {2, 4, 6, 7, 5, 3, 1, 0}},
        {"two equal pairs (\xE9/\xC9, Stra\xDF" "e/strasse)", {0, 0, 1, 1}, {1, 0, 3, 2}},
        {"equal names among others (b x a x x c x y x)", {1, 23, 0, 23, 23, 2, 23, 24, 23}, {2, 0, 5, 8, 4, 6, 3, 1, 7}},
        {"no two equal", {3, 1, 2, 0}, {3, 1, 2, 0}},
        {"one item", {7}, {0}},
    };
    for (const PlacingCase& c : cases) {
        EXPECT_EQ(InsertedOneByOne(c.classes), c.listed) << "the reference, " << c.what;
        EXPECT_EQ(Placed(c.classes), c.listed) << c.what;
    }
}

TEST(SortKeyOrder, PlacingEqualRunsMatchesInsertingOneByOne) {
    std::mt19937 random(20261224u);
    for (int round = 0; round < 300; ++round) {
        // From runs of one class only to no equal items at all, short lists and long.
        const std::size_t size = 1 + random() % (round < 200 ? 40 : 4000);
        const int classesUsed = 1 + static_cast<int>(random() % (round % 3 == 0 ? size : 1 + size / 4));
        std::vector<int> classes(size);
        for (int& c : classes) c = static_cast<int>(random() % static_cast<unsigned>(classesUsed));
        ASSERT_EQ(Placed(classes), InsertedOneByOne(classes)) << "round " << round << ", " << size << " items in "
                                                              << classesUsed << " classes";
    }
}

TEST(SortKeyOrder, PlacingLeavesAnOrderWithoutEqualItemsAsItIs) {
    std::vector<std::int32_t> order = {4, 0, 3, 1, 2};
    const std::vector<std::int32_t> before = order;
    const std::vector<unsigned char> same(order.size(), 0);
    EXPECT_TRUE(PlaceEqualRunsAsInserted(order.data(), same.data(), static_cast<std::int32_t>(order.size())));
    EXPECT_EQ(order, before);
    EXPECT_TRUE(PlaceEqualRunsAsInserted(nullptr, nullptr, 0)) << "no items";
}

}  // namespace
