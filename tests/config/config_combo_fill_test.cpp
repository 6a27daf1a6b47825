// The one-pass fill of a real sorted list box, against the same list box filled the way it sorts
// by itself: one CB_ADDSTRING per name. Run under the ANSI code pages of Western, Cyrillic and
// Japanese Windows (VORNAK_EXPECT_CODE_PAGE names the one a run must have).
#include "config/config_combo_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "config_test_support.h"
#include "tests/support/wide_record_name.h"

namespace {

// Names that sort, fold or convert in unusual ways in each code page. Those that differ only in
// case or accents compare equal or nearly so; some bytes are no character at all.
const std::vector<std::string> kLatinNames = {
    "\xC9lan", "\xE9lan", "ELAN", "elan", "Elan", "Zo\xEB", "zoe", "co-op", "coop", "co op", "O'Brien", "OBrien",
    "stra\xDF" "e", "strasse", "\xC6sir", "aesir", "\xF1" "and\xFA", "nandu", "", "-", "--", "a\xAD", "\xA0x", "10", "9",
    "2", "Ab", "aB", "ab", "ab", "\xDF", "\x9Cuvre", "OEUVRE", "\xFF", "\x9F", "_a", "\x96", "\x97", "~", "!",
    "\x01x", "x\x7F", "\x81", "\x8D\x8F\x90\x9D",
};
// Bytes of code page 1251, chosen by RecordsForThisCodePage. They are written as escapes so that
// the encoding of the source file does not matter.
const std::vector<std::string> kCyrillicNames = {
    "\xC5\xEB\xEA\xE0", "\xE5\xEB\xEA\xE0", "\xA8\xEB\xEA\xE0", "\xB8\xEB\xEA\xE0", "\xDF\xE3\xEE\xE4\xE0",
    "\xFF\xE1\xEB\xEE\xEA\xEE", "\xA5", "\xB4", "\xB2\xE2\xE0\xED", "\xBF", "\xDA", "\xFC", "Anna", "\xE0\xED\xED\xE0",
    "\xC0\xED\xED\xE0", "\x96", "\xAD", "\x98", "\xCA\xEE\xF8\xEA\xE0-\xEC\xFB\xF8\xEA\xE0", "\xEA\xEE\xF8\xEA\xE0",
};
// Bytes of code page 932, where a character takes one or two bytes, so a name can also end in the
// middle of a character.
const std::vector<std::string> kJapaneseNames = {
    "\x82\xA0\x82\xA2\x82\xA4", "\x83\x41\x83\x43\x83\x45", "\xB1\xB2\xB3", "\x8A\xBF\x8E\x9A",
    "\x82\x60\x82\x61\x82\x62", "ABC", "abc", "\x81\x5B", "\x83\x4A\x81\x5B", "\x82\xA9\x82\xA0", "\x82\xA9", "\x83\x4A",
    "\xB6", "\xB6\xDE", "\x83\x4B", "\x82\xAA", "\x82", "\x82 ", "\x81\x7F", "\xA0", "\xFD", "\x88\x9F\x88\x9F",
};

// Every name of the code page in several ASCII case forms, plus names of random bytes, in a
// shuffled order whose first record has names that compare equal to it later in the list.
std::vector<ConfigRecord> MakeRecords(const std::vector<std::string>& special, std::uint32_t seed) {
    // A fixed seed gives the same list on every run of a build, so a failure can be repeated;
    // other seeds give other lists around the same special names.
    std::mt19937 random(seed);
    std::vector<std::string> names;
    for (const std::string& name : special) {
        std::string upper = name;
        std::string lower = name;
        // Works on bytes, not characters. In code page 932 the second byte of a character can lie
        // in the ASCII letter range, so 83 41 becomes 83 61 in the lower-case form, which is
        // simply one more name to sort.
        for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        names.insert(names.end(), {name, upper, lower, name + " 2", "x" + name});
    }
    for (int i = 0; i < 2000; ++i) {
        // Lengths run from 0 to 35 and bytes from 1 to 255. Leaving out 0 keeps a name from ending
        // early, and 35 leaves room for the NUL in a 36-byte field.
        std::string name(random() % 36, ' ');
        for (char& c : name) c = static_cast<char>(1 + random() % 255);
        names.push_back(name);
    }
    for (int i = 0; i < 200; ++i) names.push_back(names[random() % names.size()]);  // exact twins
    // The longest name that has its NUL, and one that fills its field without one.
    names.insert(names.end(), {std::string(35, 'q'), std::string(36, 'q'), std::string(36, 'Q') + "cut off"});
    const std::string first = names[0];
    // Shuffling starts at the second name. The first stays in front while its case variants and
    // twins land anywhere behind it, which tests how ties with record 0 are placed.
    std::shuffle(names.begin() + 1, names.end(), random);
    EXPECT_EQ(names[0], first);

    std::vector<ConfigRecord> records;
    for (std::size_t i = 0; i < names.size(); ++i) {
        records.push_back(MakeRecord(names[i].c_str(), static_cast<int>(i % 64)));
    }
    return records;
}

// Any code page other than 1251 and 932 gets the Latin list, so the tests also run where no
// particular code page was asked for.
std::vector<ConfigRecord> RecordsForThisCodePage(std::uint32_t seed) {
    switch (GetACP()) {
    case 1251: return MakeRecords(kCyrillicNames, seed);
    case 932: return MakeRecords(kJapaneseNames, seed);
    default: return MakeRecords(kLatinNames, seed);
    }
}

// A hidden sorted drop-down list, as the main window's "Configuration:" box is made.
struct SortedCombo {
    // Without WS_VISIBLE the window never appears. CBS_SORT makes the list box place added strings
    // itself, and that order is what the tests compare against.
    HWND window = CreateWindowExA(0, "COMBOBOX", "", WS_POPUP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, 0, 0, 200, 200,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    SortedCombo() = default;
    // Copying is ruled out because the destructor destroys the window, and two owners would
    // destroy it twice.
    SortedCombo(const SortedCombo&) = delete;
    SortedCombo& operator=(const SortedCombo&) = delete;
    ~SortedCombo() { DestroyWindow(window); }
};

// The combo box's own procedure, under the class below, which answers GetComboBoxInfo with a
// failure (the system asks a combo box of any other class than its own by CB_GETCOMBOBOXINFO),
// so the fill cannot reach the list box inside and sends the combo box's own item messages.
WNDPROC comboProcedure = nullptr;
constexpr char kComboWithoutListInfo[] = "VornakTestComboWithoutListInfo";

LRESULT CALLBACK ComboWithoutListInfoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CB_GETCOMBOBOXINFO) return FALSE;
    return CallWindowProcA(comboProcedure, window, message, wParam, lParam);
}

// Counts the WM_DELETEITEM messages the combo box hands on from its list, one per item with data
// of its own that goes.
int deleteItemMessages = 0;
constexpr char kComboOwner[] = "VornakTestComboOwner";

LRESULT CALLBACK ComboOwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DELETEITEM) {
        ++deleteItemMessages;
        return TRUE;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterTestClasses() {
    WNDCLASSEXA combo{};
    combo.cbSize = sizeof combo;
    if (!GetClassInfoExA(nullptr, "COMBOBOX", &combo)) return false;
    comboProcedure = combo.lpfnWndProc;
    combo.lpfnWndProc = ComboWithoutListInfoProc;
    combo.hInstance = GetModuleHandleA(nullptr);
    combo.lpszClassName = kComboWithoutListInfo;
    WNDCLASSEXA owner{};
    owner.cbSize = sizeof owner;
    owner.lpfnWndProc = ComboOwnerProc;
    owner.hInstance = GetModuleHandleA(nullptr);
    owner.lpszClassName = kComboOwner;
    return RegisterClassExA(&combo) && RegisterClassExA(&owner);
}

// A sorted drop-down list of the class given, a child of a window that counts WM_DELETEITEM, as
// the main window is the owner of its "Configuration:" box.
struct OwnedCombo {
    explicit OwnedCombo(const char* comboClass)
        : owner(CreateWindowExA(0, kComboOwner, "", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr)),
          window(CreateWindowExA(0, comboClass, "", WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, 0, 0, 200,
                                 200, owner, reinterpret_cast<HMENU>(1), GetModuleHandleA(nullptr), nullptr)) {}
    OwnedCombo(const OwnedCombo&) = delete;
    OwnedCombo& operator=(const OwnedCombo&) = delete;
    ~OwnedCombo() { DestroyWindow(owner); }
    HWND owner;
    HWND window;
};

// The combo boxes each fill is tried in: the system's, whose list box the fill fills directly,
// and one whose list box it cannot find.
struct ComboKind {
    const char* what;
    const char* comboClass;
    bool givesItsList;
};
const ComboKind kComboKinds[] = {
    {"the system's combo box", "COMBOBOX", true},
    {"a combo box that does not give its list box", kComboWithoutListInfo, false},
};

// The combo box is of its kind: GetComboBoxInfo finds its list box, or fails.
::testing::AssertionResult IsOfKind(HWND combo, const ComboKind& kind) {
    if (!combo) return ::testing::AssertionFailure() << "no " << kind.what;
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    const bool gives = GetComboBoxInfo(combo, &info) && info.hwndList;
    if (gives != kind.givesItsList) {
        return ::testing::AssertionFailure() << "GetComboBoxInfo " << (gives ? "found" : "did not find") << " the list of "
                                             << kind.what;
    }
    return ::testing::AssertionSuccess();
}

// Reads through the wide messages, so texts are compared as the list box holds them and not after
// a conversion back to the ANSI code page, where different characters can become the same byte.
std::vector<std::wstring> ItemTexts(HWND combo) {
    std::vector<std::wstring> texts;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        WCHAR text[64] = {};
        // The length excludes the NUL, so up to 63 characters fit the buffer. A longer text is not
        // fetched and comes back empty.
        if (SendMessageW(combo, CB_GETLBTEXTLEN, i, 0) < 64) SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        texts.emplace_back(text);
    }
    return texts;
}

// Returns the item data as record addresses, in list order. They are valid only while the vector
// that was used for filling is alive and has not been reallocated.
std::vector<const ConfigRecord*> ItemRecords(HWND combo) {
    std::vector<const ConfigRecord*> data;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        data.push_back(reinterpret_cast<const ConfigRecord*>(SendMessageW(combo, CB_GETITEMDATA, i, 0)));
    }
    return data;
}

// The reference: the sorted list box placing each name itself, in array order, each item with
// its record's address.
void AddEachName(HWND combo, const std::vector<ConfigRecord>& records) {
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (const ConfigRecord& record : records) {
        // One byte more than the field, zero-filled, so a name that occupies the whole field
        // without a NUL still ends.
        char name[sizeof record.name + 1] = {};
        std::memcpy(name, record.name, sizeof record.name);
        // In a sorted box the returned index is where the name was placed, not the end of the
        // list. The item data is set at once, before the next insertion can shift that index.
        const LRESULT index = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        // Errors are negative. The assertion leaves only this helper; the test that called it
        // carries on and fails later in the comparison of sizes.
        ASSERT_GE(index, 0);
        SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&record));
    }
}

// `combo` holds one item per record, each with the record's address and its name, in the
// reference's order exactly: at every place the same record, also among names the list box
// compares equal.
void ExpectListBoxOrder(HWND combo, HWND reference, const std::vector<ConfigRecord>& records) {
    // Both boxes must have been filled from this same `records` vector, because items are matched
    // by record address as well as by text.
    const std::vector<std::wstring> texts = ItemTexts(combo);
    const std::vector<std::wstring> expected = ItemTexts(reference);
    ASSERT_EQ(texts.size(), records.size());
    ASSERT_EQ(expected.size(), records.size());
    const std::vector<const ConfigRecord*> placed = ItemRecords(combo);
    const std::vector<const ConfigRecord*> expectedPlaced = ItemRecords(reference);
    int misplaced = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i] == expected[i] && placed[i] == expectedPlaced[i]) continue;
        // Counts every misplaced item but describes only the first five, since one wrong insertion
        // can shift thousands of items after it.
        if (++misplaced <= 5) {
            ADD_FAILURE() << "item " << i << " is record " << placed[i] - records.data() << ", the list box's own order has record "
                          << expectedPlaced[i] - records.data() << " there";
        }
    }
    EXPECT_EQ(misplaced, 0);
    // Compares the names regardless of their order, which tells a list with wrong or lost names
    // from one that is merely sorted differently.
    std::vector<std::wstring> sortedTexts = texts;
    std::vector<std::wstring> sortedExpected = expected;
    std::sort(sortedTexts.begin(), sortedTexts.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_TRUE(sortedTexts == sortedExpected) << "the items are not the records' names";

    const std::vector<const ConfigRecord*> data = ItemRecords(combo);
    std::vector<bool> seen(records.size(), false);
    for (std::size_t i = 0; i < data.size(); ++i) {
        const std::ptrdiff_t index = data[i] - records.data();
        // Every address must lie within `records` and turn up once. With the sizes already equal,
        // this means that each record has exactly one item.
        ASSERT_TRUE(index >= 0 && index < static_cast<std::ptrdiff_t>(records.size()) && !seen[index])
            << "item " << i << " does not carry the address of a record of its own";
        seen[index] = true;
        EXPECT_EQ(WideName(records[index]), texts[i]) << "item " << i << " shows another record's name";
    }
}

// Gives -1 for a record without an item, the value FillConfigCombo also returns when there is
// none, so the two can be compared directly.
std::int32_t PlaceOf(HWND combo, const ConfigRecord* record) {
    const std::vector<const ConfigRecord*> data = ItemRecords(combo);
    const auto at = std::find(data.begin(), data.end(), record);
    return at == data.end() ? -1 : static_cast<std::int32_t>(at - data.begin());
}

class ConfigComboFillTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* expected = std::getenv("VORNAK_EXPECT_CODE_PAGE");
        if (expected) {
            ASSERT_EQ(GetACP(), static_cast<UINT>(std::atoi(expected)))
                << "this run needs the ANSI code page " << expected << " (is the Unix locale installed?)";
        }
        ASSERT_NE(filled.window, nullptr);
        ASSERT_NE(reference.window, nullptr);
        static const bool registered = RegisterTestClasses();
        ASSERT_TRUE(registered) << "the test's window classes";
    }
    SortedCombo filled;
    SortedCombo reference;
};

TEST_F(ConfigComboFillTest, OrderByKeysIsTheSortedListBoxOwn) {
    const std::vector<ConfigRecord> records = RecordsForThisCodePage(1);
    const auto count = static_cast<std::int32_t>(records.size());
    AddEachName(reference.window, records);

    std::vector<std::int32_t> order(records.size(), -1);
    ASSERT_TRUE(OrderConfigItems(filled.window, records.data(), count, order.data()))
        << "no order by sort keys for these names: the fill would fall back to one item at a time";
    for (const ComboKind& kind : kComboKinds) {
        SCOPED_TRACE(kind.what);
        OwnedCombo combo(kind.comboClass);
        ASSERT_TRUE(IsOfKind(combo.window, kind));
        const std::int32_t first = AppendConfigItems(combo.window, records.data(), order.data(), count, 0);
        ExpectListBoxOrder(combo.window, reference.window, records);
        EXPECT_EQ(first, PlaceOf(combo.window, &records[0]));
        EXPECT_GE(first, 0);
    }
}

TEST_F(ConfigComboFillTest, EachWayOfFillingFindsTheWantedRecordsItem) {
    const std::vector<ConfigRecord> records = RecordsForThisCodePage(5);
    const auto count = static_cast<std::int32_t>(records.size());
    std::vector<std::int32_t> order(records.size(), -1);
    ASSERT_TRUE(OrderConfigItems(filled.window, records.data(), count, order.data()));
    for (const ComboKind& kind : kComboKinds) {
        SCOPED_TRACE(kind.what);
        OwnedCombo combo(kind.comboClass);
        ASSERT_TRUE(IsOfKind(combo.window, kind));
        for (std::int32_t wanted : {0, 1, count / 2, count - 1}) {
            SCOPED_TRACE(wanted);
            const ConfigRecord* record = &records[static_cast<std::size_t>(wanted)];
            SendMessageA(combo.window, CB_RESETCONTENT, 0, 0);
            const std::int32_t appended = AppendConfigItems(combo.window, records.data(), order.data(), count, wanted);
            EXPECT_EQ(appended, PlaceOf(combo.window, record));
            const std::int32_t filledIn = FillConfigCombo(combo.window, records.data(), count, wanted);
            EXPECT_EQ(filledIn, PlaceOf(combo.window, record));
            SendMessageA(combo.window, CB_RESETCONTENT, 0, 0);
            const std::int32_t added = AddConfigItemsOneByOne(combo.window, records.data(), count, wanted);
            EXPECT_EQ(added, PlaceOf(combo.window, record));
        }
        EXPECT_EQ(FillConfigCombo(combo.window, records.data(), count, -1), -1) << "no record wanted, no item";
    }
}

TEST_F(ConfigComboFillTest, FillEmptiesTheListAndGivesTheSameOrderEveryTime) {
    const std::vector<ConfigRecord> records = RecordsForThisCodePage(2);
    const std::vector<ConfigRecord> other = RecordsForThisCodePage(3);
    const auto count = static_cast<std::int32_t>(records.size());
    AddEachName(reference.window, records);

    const std::int32_t first = FillConfigCombo(filled.window, records.data(), count, 0);
    ExpectListBoxOrder(filled.window, reference.window, records);
    EXPECT_EQ(first, PlaceOf(filled.window, &records[0]));
    const std::vector<const ConfigRecord*> once = ItemRecords(filled.window);

    // Puts other records in between, so the second fill starts from a box full of foreign names
    // and addresses rather than from its own result.
    FillConfigCombo(filled.window, other.data(), static_cast<std::int32_t>(other.size()), 0);
    EXPECT_EQ(FillConfigCombo(filled.window, records.data(), count, 0), first);
    EXPECT_TRUE(ItemRecords(filled.window) == once) << "a second fill with the same records gave another order";

    // No records leaves an empty box and no index, although record 0 was asked for.
    EXPECT_EQ(FillConfigCombo(filled.window, records.data(), 0, 0), -1);
    EXPECT_EQ(SendMessageA(filled.window, CB_GETCOUNT, 0, 0), 0);
}

// Emptying, also the fill's own, tells the owner of no item's end: every item's data is taken
// away first, so the list box sends no WM_DELETEITEM for it, which the combo box would hand on to
// the main window, two messages an item that nothing there answers.
TEST_F(ConfigComboFillTest, EmptyLeavesNoItemNoSelectionAndNoText) {
    const std::vector<ConfigRecord> records = RecordsForThisCodePage(6);
    const auto count = static_cast<std::int32_t>(records.size());
    for (const ComboKind& kind : kComboKinds) {
        SCOPED_TRACE(kind.what);
        OwnedCombo combo(kind.comboClass);
        ASSERT_TRUE(IsOfKind(combo.window, kind));
        // What the owner is told when items with data go: one WM_DELETEITEM each.
        ASSERT_GE(FillConfigCombo(combo.window, records.data(), count, 0), 0);
        deleteItemMessages = 0;
        SendMessageA(combo.window, CB_RESETCONTENT, 0, 0);
        ASSERT_EQ(deleteItemMessages, count) << "the owner is not told of the items' end: this test cannot see it";

        const std::int32_t first = FillConfigCombo(combo.window, records.data(), count, 0);
        ASSERT_GE(first, 0);
        deleteItemMessages = 0;
        EXPECT_GE(FillConfigCombo(combo.window, records.data(), count, 0), 0);
        EXPECT_EQ(deleteItemMessages, 0) << "the fill emptied the list with its items' data in place";
        SendMessageA(combo.window, CB_SETCURSEL, static_cast<WPARAM>(first), 0);
        ASSERT_GT(GetWindowTextLengthA(combo.window), 0) << "the selected name shows";

        deleteItemMessages = 0;
        EmptyConfigCombo(combo.window);
        EXPECT_EQ(deleteItemMessages, 0) << "the list was emptied with its items' data in place";
        EXPECT_EQ(SendMessageA(combo.window, CB_GETCOUNT, 0, 0), 0);
        EXPECT_EQ(SendMessageA(combo.window, CB_GETCURSEL, 0, 0), CB_ERR);
        EXPECT_EQ(GetWindowTextLengthA(combo.window), 0) << "the emptied list still shows a name";
    }
}

TEST_F(ConfigComboFillTest, OneByOneAddingFollowsTheFirstRecordsItem) {
    // Each later name sorts before the first record's, moving its item down.
    const char* names[] = {"m", "z", "a", "M", "b", "\xE9", "m", "0", ""};
    std::vector<ConfigRecord> records;
    for (const char* name : names) records.push_back(MakeRecord(name, static_cast<int>(records.size())));
    const std::vector<ConfigRecord> many = RecordsForThisCodePage(4);
    SortedCombo manyReference;
    AddEachName(reference.window, records);
    AddEachName(manyReference.window, many);
    for (const ComboKind& kind : kComboKinds) {
        SCOPED_TRACE(kind.what);
        OwnedCombo combo(kind.comboClass);
        ASSERT_TRUE(IsOfKind(combo.window, kind));
        const std::int32_t first =
            AddConfigItemsOneByOne(combo.window, records.data(), static_cast<std::int32_t>(records.size()), 0);
        ExpectListBoxOrder(combo.window, reference.window, records);
        EXPECT_EQ(first, PlaceOf(combo.window, &records[0]));

        SendMessageA(combo.window, CB_RESETCONTENT, 0, 0);
        const std::int32_t firstOfMany =
            AddConfigItemsOneByOne(combo.window, many.data(), static_cast<std::int32_t>(many.size()), 0);
        ExpectListBoxOrder(combo.window, manyReference.window, many);
        EXPECT_EQ(firstOfMany, PlaceOf(combo.window, &many[0]));
    }
}

}  // namespace
