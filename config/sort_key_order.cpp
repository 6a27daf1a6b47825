#include "config/sort_key_order.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "config/heap_block.h"

namespace {

// Counts over the places 0 .. size-1 (a Fenwick tree): add one at a place, count the places
// before one, and find the place of the n-th counted item.
struct PlaceCounts {
    std::int32_t* tree;  // tree[1 .. size]
    std::int32_t size;

    void Add(std::int32_t place, std::int32_t amount) {
        for (std::int32_t i = place + 1; i <= size; i += i & -i) tree[i] += amount;
    }
    // The count at the places 0 .. place-1.
    std::int32_t Before(std::int32_t place) const {
        std::int32_t sum = 0;
        for (std::int32_t i = place; i > 0; i -= i & -i) sum += tree[i];
        return sum;
    }
    // The place of the nth counted item (n from 1), which must exist.
    std::int32_t PlaceOfNth(std::int32_t n) const {
        std::int32_t place = 0;
        std::int32_t step = 1;
        while (step <= size / 2) step *= 2;
        for (; step > 0; step /= 2) {
            if (place + step <= size && tree[place + step] < n) {
                place += step;
                n -= tree[place];
            }
        }
        return place;
    }
};

// The offset within its run at which the list box puts a new item: the halving over the n items
// it holds, of which the run's `inRun` equal ones stand at below .. below + inRun - 1.
std::int32_t OffsetInRun(std::int32_t n, std::int32_t below, std::int32_t inRun) {
    std::int64_t low = 0;
    std::int64_t high = static_cast<std::int64_t>(n) - 1;
    while (low <= high) {
        const std::int64_t middle = (low + high) / 2;
        if (middle < below) {
            low = middle + 1;
        } else if (middle >= static_cast<std::int64_t>(below) + inRun) {
            high = middle - 1;
        } else {
            return static_cast<std::int32_t>(middle - below);
        }
    }
    return 0;  // no equal item yet: the run's first place
}

std::uint32_t KeyLength(const std::uint32_t* keyStarts, std::int32_t item) {
    return keyStarts[item + 1] - keyStarts[item];
}

// The whole comparison: bytes as unsigned values, a key before every longer key it begins,
// equal keys by index. A total order, so std::sort needs no stable merge buffer and cannot fail.
bool KeyBefore(const unsigned char* keyBytes, const std::uint32_t* keyStarts, std::int32_t a, std::int32_t b) {
    const std::uint32_t lengthA = KeyLength(keyStarts, a);
    const std::uint32_t lengthB = KeyLength(keyStarts, b);
    const std::uint32_t common = lengthA < lengthB ? lengthA : lengthB;
    // memcmp compares as unsigned char; a length of zero compares nothing.
    const int bytes = common == 0 ? 0 : std::memcmp(keyBytes + keyStarts[a], keyBytes + keyStarts[b], common);
    if (bytes != 0) return bytes < 0;
    if (lengthA != lengthB) return lengthA < lengthB;
    return a < b;
}

// An item beside eight bytes of its key from some depth on, as one big-endian number with zeros
// past the key's end. Among keys that agree before that depth, the numbers order as the keys do
// where they differ: at the first byte that differs both keys have their byte, or the shorter
// has ended (a zero against a byte above zero) and begins the longer. So the sort compares
// numbers that lie side by side instead of keys scattered over the key bytes, and reads each key
// once per depth it reaches.
struct PrefixedItem {
    std::uint64_t prefix;
    std::int32_t item;
};
constexpr std::uint32_t kPrefixBytes = sizeof(std::uint64_t);
// Keys that agree further than this are left to the whole comparison, which bounds the depth of
// the calls below; the system's sort keys of names are far shorter.
constexpr std::uint32_t kDeepestPrefix = 512;

std::uint64_t KeyPrefix(const unsigned char* keyBytes, const std::uint32_t* keyStarts, std::int32_t item,
                        std::uint32_t depth) {
    const std::uint32_t length = KeyLength(keyStarts, item);
    const unsigned char* key = keyBytes + keyStarts[item];
    std::uint64_t prefix = 0;
    for (std::uint32_t i = depth; i < depth + kPrefixBytes; ++i) prefix = prefix << 8 | (i < length ? key[i] : 0u);
    return prefix;
}

// Sorts items[0, count), whose keys agree on their first `depth` bytes, by the eight bytes from
// there; then each run of equal numbers by the next eight bytes, or with the whole comparison
// where a key of the run ends within these (further numbers could only tie its end with zeros)
// or the keys agree beyond kDeepestPrefix.
void SortFromDepth(const unsigned char* keyBytes, const std::uint32_t* keyStarts, PrefixedItem* items,
                   std::int32_t count, std::uint32_t depth) {
    for (std::int32_t i = 0; i < count; ++i) items[i].prefix = KeyPrefix(keyBytes, keyStarts, items[i].item, depth);
    std::sort(items, items + count, [](const PrefixedItem& a, const PrefixedItem& b) { return a.prefix < b.prefix; });
    for (std::int32_t runStart = 0, runEnd = 0; runStart < count; runStart = runEnd) {
        bool allLonger = true;
        for (runEnd = runStart; runEnd < count && items[runEnd].prefix == items[runStart].prefix; ++runEnd) {
            allLonger = allLonger && KeyLength(keyStarts, items[runEnd].item) > depth + kPrefixBytes;
        }
        if (runEnd - runStart < 2) continue;
        if (allLonger && depth + kPrefixBytes < kDeepestPrefix) {
            SortFromDepth(keyBytes, keyStarts, items + runStart, runEnd - runStart, depth + kPrefixBytes);
        } else {
            std::sort(items + runStart, items + runEnd, [&](const PrefixedItem& a, const PrefixedItem& b) {
                return KeyBefore(keyBytes, keyStarts, a.item, b.item);
            });
        }
    }
}

}  // namespace

void OrderBySortKeys(const unsigned char* keyBytes, const std::uint32_t* keyStarts, std::int32_t count,
                     std::int32_t* order) {
    if (count <= 0) return;
    for (std::int32_t i = 0; i < count; ++i) order[i] = i;
    HeapBlock block;
    if (static_cast<std::size_t>(count) <= SIZE_MAX / sizeof(PrefixedItem)) {
        block.bytes = std::malloc(static_cast<std::size_t>(count) * sizeof(PrefixedItem));
    }
    if (!block.bytes) {
        // No room for the numbers: the same order, every comparison on the keys.
        std::sort(order, order + count,
                  [&](std::int32_t a, std::int32_t b) { return KeyBefore(keyBytes, keyStarts, a, b); });
        return;
    }
    auto* items = static_cast<PrefixedItem*>(block.bytes);
    for (std::int32_t i = 0; i < count; ++i) items[i].item = i;
    SortFromDepth(keyBytes, keyStarts, items, count, 0);
    for (std::int32_t i = 0; i < count; ++i) order[i] = items[i].item;
}

bool PlaceEqualRunsAsInserted(std::int32_t* order, const unsigned char* sameAsPrevious, std::int32_t count) {
    bool anyRun = false;
    for (std::int32_t p = 1; p < count && !anyRun; ++p) anyRun = sameAsPrevious[p] != 0;
    if (!anyRun) return true;

    // Four numbers per item: its run's first place (by item), the run's length and the items of
    // it inserted so far (by the run's first place), the offset its insertion took (by item);
    // and the counting tree.
    const auto n = static_cast<std::size_t>(count);
    if (n > (SIZE_MAX / sizeof(std::int32_t) - 1) / 5) return false;
    HeapBlock block;
    block.bytes = std::calloc(5 * n + 1, sizeof(std::int32_t));
    if (!block.bytes) return false;
    std::int32_t* runOf = static_cast<std::int32_t*>(block.bytes);
    std::int32_t* runLength = runOf + n;
    std::int32_t* inserted = runLength + n;
    std::int32_t* offsetOf = inserted + n;
    PlaceCounts counts{offsetOf + n, count};

    std::int32_t runStart = 0;
    for (std::int32_t p = 0; p < count; ++p) {
        if (p > 0 && !sameAsPrevious[p]) runStart = p;
        runOf[order[p]] = runStart;
        ++runLength[runStart];
    }

    // The items in the order they are added: how many stand before the new one's run and how
    // many of its run are in, where the halving puts it among them.
    for (std::int32_t item = 0; item < count; ++item) {
        const std::int32_t run = runOf[item];
        if (runLength[run] > 1) offsetOf[item] = OffsetInRun(item, counts.Before(run), inserted[run]);
        counts.Add(run, 1);
        ++inserted[run];
    }

    // From the last item added back to the first: each takes the free place of its run at its
    // offset among those still free, as the items added after it have taken theirs.
    for (std::int32_t i = 1; i <= count; ++i) counts.tree[i] = i & -i;  // every place free
    for (std::int32_t item = count - 1; item >= 0; --item) {
        const std::int32_t run = runOf[item];
        if (runLength[run] == 1) continue;  // alone in its run: it keeps its place
        const std::int32_t place = counts.PlaceOfNth(counts.Before(run) + offsetOf[item] + 1);
        order[place] = item;
        counts.Add(place, -1);
    }
    return true;
}
