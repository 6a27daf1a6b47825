#include "config/config_combo_fill.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "config/sort_key_order.h"
#include "text/text_field.h"
#include "ui/ansi_text.h"

namespace {

// A sorted list box compares its items' texts with CompareString in its own locale (CB_GETLOCALE),
// ignoring case; a sort key made with the same locale and flags orders them the same way.
constexpr DWORD kListBoxCompareFlags = NORM_IGNORECASE;

// A name of N bytes is at most N characters, and one more for the NUL.
constexpr int kWideNameChars = kNameFieldSize + 1;
// Room for any one sort key: the longest names give under 300 bytes.
constexpr std::size_t kSortKeyRoom = 1024;

// Frees a malloc'd block on every way out of a function.
struct HeapBlock {
    void* bytes = nullptr;
    HeapBlock() = default;
    HeapBlock(const HeapBlock&) = delete;
    HeapBlock& operator=(const HeapBlock&) = delete;
    ~HeapBlock() { std::free(bytes); }
};

// The item text as the list box keeps it: the name's ANSI bytes turned into UTF-16 with the ANSI
// code page, by their length (ui/ansi_text.h). The items are added in this form.
bool WideName(const ConfigRecord& record, WCHAR (&wide)[kWideNameChars]) {
    return WidenAnsiText(ReadTextField(record.name).text, wide, kWideNameChars);
}

// Makes room for one more key after `used` bytes, doubling the block.
bool RoomForKey(HeapBlock& keys, std::size_t& capacity, std::size_t used) {
    if (capacity - used >= kSortKeyRoom) return true;
    if (capacity > SIZE_MAX / 2 - kSortKeyRoom) return false;
    const std::size_t grown = capacity * 2 + kSortKeyRoom;
    void* moved = std::realloc(keys.bytes, grown);
    if (!moved) return false;
    keys.bytes = moved;
    capacity = grown;
    return true;
}

}  // namespace

bool OrderConfigItems(HWND combo, const ConfigRecord* records, std::int32_t count, std::int32_t* order) {
    if (count <= 0) return true;
    if (static_cast<std::uint64_t>(count) + 1 > SIZE_MAX / sizeof(std::uint32_t)) return false;
    const auto locale = static_cast<LCID>(SendMessageA(combo, CB_GETLOCALE, 0, 0));

    HeapBlock starts;
    starts.bytes = std::malloc((static_cast<std::size_t>(count) + 1) * sizeof(std::uint32_t));
    if (!starts.bytes) return false;
    auto* keyStarts = static_cast<std::uint32_t*>(starts.bytes);
    HeapBlock keys;
    std::size_t capacity = 0;
    std::size_t used = 0;
    keyStarts[0] = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        WCHAR wide[kWideNameChars];
        if (!WideName(records[i], wide) || !RoomForKey(keys, capacity, used)) return false;
        auto* key = static_cast<unsigned char*>(keys.bytes) + used;
        const int length = LCMapStringW(locale, LCMAP_SORTKEY | kListBoxCompareFlags, wide, -1,
                                        reinterpret_cast<LPWSTR>(key), static_cast<int>(kSortKeyRoom));
        if (length <= 0 || used + static_cast<std::size_t>(length) > UINT32_MAX) return false;
        used += static_cast<std::size_t>(length);
        keyStarts[i + 1] = static_cast<std::uint32_t>(used);
    }
    OrderBySortKeys(static_cast<const unsigned char*>(keys.bytes), keyStarts, count, order);

    // Sort keys are made to order as CompareString does. Each pair of neighbours is checked with
    // the list box's own comparison all the same: where the two disagreed, this order would not
    // be the list box's, and the caller lets the list box place the items itself.
    WCHAR neighbours[2][kWideNameChars];  // item p's text is in neighbours[p % 2]
    if (!WideName(records[order[0]], neighbours[0])) return false;
    for (std::int32_t p = 1; p < count; ++p) {
        if (!WideName(records[order[p]], neighbours[p % 2])) return false;
        const int comparison = CompareStringW(locale, kListBoxCompareFlags, neighbours[(p - 1) % 2], -1, neighbours[p % 2], -1);
        if (comparison == 0 || comparison == CSTR_GREATER_THAN) return false;
    }
    return true;
}

std::int32_t AppendConfigItems(HWND combo, const ConfigRecord* records, const std::int32_t* order,
                               std::int32_t count, std::int32_t wanted) {
    // Windows reserves the item array up front; Wine gives the reserve back at the first insert,
    // where it costs nothing.
    const std::int32_t textBytes = count < INT32_MAX / kNameFieldSize ? count * kNameFieldSize : INT32_MAX;
    SendMessageA(combo, CB_INITSTORAGE, static_cast<WPARAM>(count), static_cast<LPARAM>(textBytes));
    std::int32_t wantedItem = -1;
    for (std::int32_t p = 0; p < count; ++p) {
        const ConfigRecord& record = records[order[p]];
        WCHAR name[kWideNameChars];
        WideName(record, name);
        // CB_INSERTSTRING puts the item at the end even in a sorted list box.
        const LRESULT index = SendMessageW(combo, CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
        if (index < 0) continue;  // no memory for this item: it is left out, as CB_ADDSTRING leaves it
        SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&record));
        if (order[p] == wanted) wantedItem = static_cast<std::int32_t>(index);
    }
    return wantedItem;
}

std::int32_t AddConfigItemsOneByOne(HWND combo, const ConfigRecord* records, std::int32_t count,
                                    std::int32_t wanted) {
    std::int32_t wantedItem = -1;
    for (std::int32_t i = 0; i < count; ++i) {
        const ConfigRecord& record = records[i];
        WCHAR name[kWideNameChars];
        WideName(record, name);
        const LRESULT index = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        if (index < 0) continue;
        SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&record));
        if (i == wanted) {
            wantedItem = static_cast<std::int32_t>(index);
        } else if (wantedItem >= 0 && index <= wantedItem) {
            ++wantedItem;  // inserted in front of it
        }
    }
    return wantedItem;
}

std::int32_t FillConfigCombo(HWND combo, const ConfigRecord* records, std::int32_t count, std::int32_t wanted) {
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    if (count <= 0) return -1;
    HeapBlock order;
    if (static_cast<std::uint64_t>(count) <= SIZE_MAX / sizeof(std::int32_t)) {
        order.bytes = std::malloc(static_cast<std::size_t>(count) * sizeof(std::int32_t));
    }
    auto* sorted = static_cast<std::int32_t*>(order.bytes);
    if (sorted && OrderConfigItems(combo, records, count, sorted)) {
        return AppendConfigItems(combo, records, sorted, count, wanted);
    }
    return AddConfigItemsOneByOne(combo, records, count, wanted);
}
