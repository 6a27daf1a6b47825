#include "config/config_combo_fill.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "config/heap_block.h"
#include "config/sort_key_order.h"
#include "text/text_field.h"
#include "ui/ansi_text.h"

namespace {

// A sorted list box compares its items' texts with CompareString in its own locale (CB_GETLOCALE),
// ignoring case; a sort key made with the same locale and flags orders them the same way.
constexpr DWORD kListBoxCompareFlags = NORM_IGNORECASE;

// A name of N bytes is at most N characters, and one more for the NUL.
constexpr int kWideNameChars = kNameFieldSize + 1;
// One name in UTF-16, in room for the longest.
struct WideNameSlot {
    WCHAR text[kWideNameChars];
};

// Room for any one sort key: the longest names give under 300 bytes.
constexpr std::size_t kSortKeyRoom = 1024;

// The item text as the list box keeps it: the name's ANSI bytes turned into UTF-16 with the ANSI
// code page, by their length (ui/ansi_text.h). The items are added in this form.
bool WideName(const ConfigRecord& record, WCHAR (&wide)[kWideNameChars]) {
    return WidenAnsiText(ReadTextField(record.name).text, wide, kWideNameChars);
}

// The list box inside the combo box, which keeps the items, and the messages that fill it. The
// combo box only hands each item message on to its list, so one sent to the list itself costs one
// message instead of two, and passes no window procedure the program gave the combo box.
struct ItemList {
    HWND window;
    UINT initStorage, insertString, addString, setItemData, getCount;
};

ItemList ItemListOf(HWND combo) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (GetComboBoxInfo(combo, &info) && info.hwndList) {
        return {info.hwndList, LB_INITSTORAGE, LB_INSERTSTRING, LB_ADDSTRING, LB_SETITEMDATA, LB_GETCOUNT};
    }
    return {combo, CB_INITSTORAGE, CB_INSERTSTRING, CB_ADDSTRING, CB_SETITEMDATA, CB_GETCOUNT};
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

// Where a sorted list box puts a name equal to ones it holds is nowhere documented and may
// differ from one system to another. So before the fill relies on the halving that
// PlaceEqualRunsAsInserted models, the list box (empty) is given a few equal names one at a time
// and must list them as modelled; it is emptied again after. False: it places them otherwise.
bool PlacesEqualItemsAsModelled(HWND combo) {
    if (SendMessageA(combo, CB_GETCOUNT, 0, 0) != 0) return false;
    // Six "x" and four "xx" in a mixed order; every "x" sorts before every "xx".
    static const char* const kNames[] = {"xx", "x", "x", "xx", "x", "x", "x", "xx", "x", "xx"};
    constexpr std::int32_t kCount = static_cast<std::int32_t>(sizeof kNames / sizeof kNames[0]);
    std::int32_t expected[kCount];
    unsigned char sameAsPrevious[kCount] = {};
    std::int32_t place = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const char* text = pass == 0 ? "x" : "xx";
        const std::int32_t runStart = place;
        for (std::int32_t i = 0; i < kCount; ++i) {
            if (std::strcmp(kNames[i], text) != 0) continue;
            sameAsPrevious[place] = place > runStart;
            expected[place++] = i;
        }
    }
    if (!PlaceEqualRunsAsInserted(expected, sameAsPrevious, kCount)) return false;

    bool same = true;
    for (std::int32_t i = 0; i < kCount && same; ++i) {
        const LRESULT index = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kNames[i]));
        same = index >= 0 && SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), i) != CB_ERR;
    }
    same = same && SendMessageA(combo, CB_GETCOUNT, 0, 0) == kCount;
    for (std::int32_t p = 0; p < kCount && same; ++p) same = SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(p), 0) == expected[p];
    // Its data taken away too, so the owner is told of none of these items' end.
    EmptyConfigCombo(combo);
    return same;
}

}  // namespace

bool OrderConfigItems(HWND combo, const ConfigRecord* records, std::int32_t count, std::int32_t* order) {
    if (count <= 0) return true;
    if (static_cast<std::uint64_t>(count) + 1 > SIZE_MAX / sizeof(std::uint32_t)) return false;
    if (static_cast<std::uint64_t>(count) > SIZE_MAX / sizeof(WideNameSlot)) return false;
    const auto locale = static_cast<LCID>(SendMessageA(combo, CB_GETLOCALE, 0, 0));

    HeapBlock starts;
    starts.bytes = std::malloc((static_cast<std::size_t>(count) + 1) * sizeof(std::uint32_t));
    if (!starts.bytes) return false;
    auto* keyStarts = static_cast<std::uint32_t*>(starts.bytes);
    // Each name in UTF-16 as it is made for its key, side by side, for the check of neighbours
    // below: read in the sorted order, these are far fewer bytes to jump about in than the records.
    HeapBlock wideNames;
    wideNames.bytes = std::malloc(static_cast<std::size_t>(count) * sizeof(WideNameSlot));
    if (!wideNames.bytes) return false;
    auto* names = static_cast<WideNameSlot*>(wideNames.bytes);
    HeapBlock keys;
    std::size_t capacity = 0;
    std::size_t used = 0;
    keyStarts[0] = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        if (!WideName(records[i], names[i].text) || !RoomForKey(keys, capacity, used)) return false;
        auto* key = static_cast<unsigned char*>(keys.bytes) + used;
        const int length = LCMapStringW(locale, LCMAP_SORTKEY | kListBoxCompareFlags, names[i].text, -1,
                                        reinterpret_cast<LPWSTR>(key), static_cast<int>(kSortKeyRoom));
        if (length <= 0 || used + static_cast<std::size_t>(length) > UINT32_MAX) return false;
        used += static_cast<std::size_t>(length);
        keyStarts[i + 1] = static_cast<std::uint32_t>(used);
    }
    OrderBySortKeys(static_cast<const unsigned char*>(keys.bytes), keyStarts, count, order);

    // Sort keys are made to order as CompareString does. Each pair of neighbours is checked with
    // the list box's own comparison all the same: where the two disagreed, this order would not
    // be the list box's, and the caller lets the list box place the items itself. Names the list
    // box compares equal form runs, each equal to the run's first.
    HeapBlock runs;
    runs.bytes = std::calloc(static_cast<std::size_t>(count), 1);
    if (!runs.bytes) return false;
    auto* sameAsPrevious = static_cast<unsigned char*>(runs.bytes);
    bool anyRun = false;
    const WCHAR* runFirst = names[order[0]].text;
    for (std::int32_t p = 1; p < count; ++p) {
        const WCHAR* previous = names[order[p - 1]].text;
        const WCHAR* current = names[order[p]].text;
        const int comparison = CompareStringW(locale, kListBoxCompareFlags, previous, -1, current, -1);
        if (comparison == CSTR_LESS_THAN) {
            runFirst = current;
            continue;
        }
        if (comparison != CSTR_EQUAL) return false;
        if (runFirst != previous && CompareStringW(locale, kListBoxCompareFlags, runFirst, -1, current, -1) != CSTR_EQUAL) {
            return false;
        }
        sameAsPrevious[p] = 1;
        anyRun = true;
    }
    if (!anyRun) return true;
    return PlacesEqualItemsAsModelled(combo) && PlaceEqualRunsAsInserted(order, sameAsPrevious, count);
}

std::int32_t AppendConfigItems(HWND combo, const ConfigRecord* records, const std::int32_t* order,
                               std::int32_t count, std::int32_t wanted) {
    const ItemList list = ItemListOf(combo);
    // Windows reserves the item array up front; Wine gives the reserve back at the first insert,
    // where it costs nothing.
    const std::int32_t textBytes = count < INT32_MAX / kNameFieldSize ? count * kNameFieldSize : INT32_MAX;
    SendMessageW(list.window, list.initStorage, static_cast<WPARAM>(count), static_cast<LPARAM>(textBytes));
    std::int32_t wantedItem = -1;
    for (std::int32_t p = 0; p < count; ++p) {
        const ConfigRecord& record = records[order[p]];
        WCHAR name[kWideNameChars];
        WideName(record, name);
        // An insert at -1 puts the item at the end even in a sorted list box.
        const LRESULT index = SendMessageW(list.window, list.insertString, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
        if (index < 0) continue;  // no memory for this item: it is left out, as an add leaves it
        SendMessageW(list.window, list.setItemData, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&record));
        if (order[p] == wanted) wantedItem = static_cast<std::int32_t>(index);
    }
    return wantedItem;
}

std::int32_t AddConfigItemsOneByOne(HWND combo, const ConfigRecord* records, std::int32_t count,
                                    std::int32_t wanted) {
    const ItemList list = ItemListOf(combo);
    std::int32_t wantedItem = -1;
    for (std::int32_t i = 0; i < count; ++i) {
        const ConfigRecord& record = records[i];
        WCHAR name[kWideNameChars];
        WideName(record, name);
        const LRESULT index = SendMessageW(list.window, list.addString, 0, reinterpret_cast<LPARAM>(name));
        if (index < 0) continue;
        SendMessageW(list.window, list.setItemData, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&record));
        if (i == wanted) {
            wantedItem = static_cast<std::int32_t>(index);
        } else if (wantedItem >= 0 && index <= wantedItem) {
            ++wantedItem;  // inserted in front of it
        }
    }
    return wantedItem;
}

void EmptyConfigCombo(HWND combo) {
    // The list box tells its owner of the end of every item that has data of its own
    // (WM_DELETEITEM), which the combo box hands on to the window: two messages an item that
    // nothing here answers, several times what taking the data away first costs.
    const ItemList list = ItemListOf(combo);
    const LRESULT count = SendMessageW(list.window, list.getCount, 0, 0);
    for (LRESULT i = 0; i < count; ++i) SendMessageW(list.window, list.setItemData, static_cast<WPARAM>(i), 0);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
}

std::int32_t FillConfigCombo(HWND combo, const ConfigRecord* records, std::int32_t count, std::int32_t wanted) {
    EmptyConfigCombo(combo);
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
