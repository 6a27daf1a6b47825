// File > Load Configuration List with files of many records, in the live window: the list holds
// every record, the items read back (a sample: reading another process's list is slow) stand in
// the sorted list box's own order (that of a sorted list box of this process given one name at a
// time), each the very record that order puts there, the file's first record is selected, and the same file
// gives the same order on every load. The time each load takes, from the click on OK in the file
// dialog until the window is idle again, is printed beside a one-record file's.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/config_record.h"
#include "res/resource.h"
#include "tests/support/wide_record_name.h"
#include "tests/window/harness.h"
#include "tests/window/window_view.h"

namespace {

constexpr DWORD kLoadWaitMs = 60000;
constexpr UINT kReadTimeoutMs = 5000;
constexpr std::int32_t kManyRecords = 100000;
constexpr std::int32_t kSomeRecords = 10000;

// Names that fold, sort or convert in unusual ways, ANSI bytes of the Western code page.
const char* const kAwkwardNames[] = {
    "\xC9lan", "ELAN", "elan", "\xE9LAN", "Zo\xEB", "zoe", "co-op", "coop", "co op", "O'Brien", "OBrien",
    "stra\xDF" "e", "strasse", "\xC6sir", "aesir", "", "-", "a\xAD", "\xA0x", "10", "9", "Ab", "aB", "ab",
    "\x9Cuvre", "OEUVRE", "\xFF", "\x9F", "_a", "\x96", "~", "\x01x",
    "abcdefghijklmnopqrstuvwxyz012345678", "abcdefghijklmnopqrstuvwxyz0123456789",  // the second has no NUL
};

// The record's name, and its first row labelled with its place in the file.
ConfigRecord LabelledRecord(const std::string& name, std::int32_t index) {
    ConfigRecord record;
    std::memset(&record, 0, sizeof record);
    std::memcpy(record.name, name.data(), std::min(name.size(), sizeof record.name));
    for (int r = 0; r < kRowCount; ++r) {
        RowSetting& row = record.rows[r];
        std::snprintf(row.label, sizeof row.label, "record %ld", static_cast<long>(index));
        row.rollEnabled = 1;
        row.addTogether = r % 2;
        row.count = 1 + r;
        row.sides = 6;
    }
    return record;
}

// The file's first record has names that compare equal to it further on; the rest are awkward
// names, their twins, words in either case and names of random bytes, in no order.
std::vector<ConfigRecord> MakeRecords() {
    static const char* const words[] = {"Goblin", "orc", "Dragon", "\xE9lan", "Zombie", "hero", "LICH", "troll"};
    std::mt19937 random(20261223u);
    std::vector<std::string> names = {"\xE9lan"};
    for (const char* name : kAwkwardNames) names.insert(names.end(), {name, name});
    while (names.size() < static_cast<std::size_t>(kManyRecords)) {
        std::string name;
        if (random() % 4 == 0) {
            name.resize(random() % 36);
            for (char& c : name) c = static_cast<char>(1 + random() % 255);
        } else {
            name = std::string(words[random() % 8]) + " " + words[random() % 8] + " " + std::to_string(random() % 3000);
        }
        names.push_back(name);
    }
    std::shuffle(names.begin() + 1, names.end(), random);
    std::vector<ConfigRecord> records;
    records.reserve(names.size());
    for (const std::string& name : names) records.push_back(LabelledRecord(name, static_cast<std::int32_t>(records.size())));
    return records;
}

// The first `count` records as a file, built from the format (dcf_image.h).
bool WriteRecordsFile(const std::string& path, const std::vector<ConfigRecord>& records, std::int32_t count) {
    return WriteFileBytes(path, FileImage({records.begin(), records.begin() + count}));
}

// Some of a list box's items, read across processes (a few messages each, and a send to another
// process is slow): each one's place, text and data.
struct Items {
    std::vector<int> places;
    std::vector<std::wstring> texts;
    std::vector<LRESULT> data;
};

bool SendFor(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kReadTimeoutMs, &answer)) return false;
    *result = static_cast<LRESULT>(answer);
    return true;
}

Items ReadItems(HWND combo, const std::vector<int>& places) {
    Items items;
    for (int place : places) {
        WCHAR text[64] = {};
        LRESULT length = CB_ERR;
        LRESULT data = CB_ERR;
        if (SendFor(combo, CB_GETLBTEXTLEN, place, 0, &length) && length >= 0 && length < 64) {
            SendFor(combo, CB_GETLBTEXT, place, reinterpret_cast<LPARAM>(text), &length);
        }
        SendFor(combo, CB_GETITEMDATA, place, 0, &data);
        items.places.push_back(place);
        items.texts.emplace_back(text);
        items.data.push_back(data);
    }
    return items;
}

// The first and last few hundred items, every 37th, and those around the selection.
std::vector<int> SamplePlaces(int count, int selection) {
    std::vector<int> places;
    for (int i = 0; i < count; ++i) {
        if (i < 300 || i >= count - 300 || i % 37 == 0 || (i >= selection - 50 && i <= selection + 50)) places.push_back(i);
    }
    return places;
}

// The order a sorted list box gives the names when it places each one itself: each place's text
// and the record (by its place in the file) whose name was put there.
struct OwnOrder {
    std::vector<std::wstring> texts;
    std::vector<std::int32_t> records;
};

OwnOrder ListBoxOwnOrder(const std::vector<ConfigRecord>& records) {
    OwnOrder order;
    HWND combo = CreateWindowExA(0, "COMBOBOX", "", WS_POPUP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, 0, 0, 200, 200,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!combo) return order;
    SendMessageW(combo, WM_SETREDRAW, FALSE, 0);
    for (std::size_t r = 0; r < records.size(); ++r) {
        char name[sizeof records[r].name + 1] = {};
        std::memcpy(name, records[r].name, sizeof records[r].name);
        const LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(r));
    }
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        WCHAR text[64] = {};
        if (SendMessageW(combo, CB_GETLBTEXTLEN, i, 0) < 64) SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        order.texts.emplace_back(text);
        order.records.push_back(static_cast<std::int32_t>(SendMessageW(combo, CB_GETITEMDATA, i, 0)));
    }
    DestroyWindow(combo);
    return order;
}

// The record each item carries, by its place in the file: the program keeps the records in one
// array that starts at `base`. -1 for data that is no record's address.
std::vector<std::int32_t> RecordsOf(const Items& items, LRESULT base, std::size_t recordCount) {
    std::vector<std::int32_t> indices;
    constexpr auto kSize = static_cast<LRESULT>(sizeof(ConfigRecord));
    for (LRESULT data : items.data) {
        const LRESULT offset = data - base;
        const bool inArray = offset >= 0 && offset % kSize == 0 && offset / kSize < static_cast<LRESULT>(recordCount);
        indices.push_back(inArray ? static_cast<std::int32_t>(offset / kSize) : -1);
    }
    return indices;
}

class ConfigLoadTest : public VornakTest {
protected:

    // Chooses `path` in File > Load Configuration List; returns the seconds from the click on OK
    // until the program has handled everything posted after it, or a negative time on failure.
    double TimedLoad(const std::string& path) const {
        std::chrono::steady_clock::time_point start;
        if (auto loaded = RunFileCommand(process_, IDM_LOAD_LIST, path.c_str(), kLoadWaitMs, &start); !loaded) {
            ADD_FAILURE() << "the load of " << path << " did not finish: " << loaded.message();
            return -1;
        }
        if (auto done = WaitForPostedWork(Main(), kLoadWaitMs); !done) {
            ADD_FAILURE() << "the load of " << path << " did not finish: " << done.message();
            return -1;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(FindMessageBox(Pid()), nullptr) << "the load of " << path << " showed a message";
        return seconds;
    }

    // The first row's label names the record the window shows.
    void ExpectRowsOf(std::int32_t record) const {
        const std::string label = "record " + std::to_string(record);
        EXPECT_TRUE(WaitUntil([&] { return ReadRowView(Main(), 0).label == label; }, 3000))
            << "the rows show \"" << ReadRowView(Main(), 0).label << "\" instead of " << label;
    }

    // Where the program's record array starts: picking an item shows its record's rows, whose
    // label gives the record's place, and the item's data is its address.
    LRESULT ArrayStart(int item) const {
        LRESULT data = CB_ERR;
        EXPECT_TRUE(SendFor(Combo(), CB_GETITEMDATA, item, 0, &data));
        PickComboItem(Main(), Combo(), item);
        EXPECT_TRUE(WaitForPostedWork(Main()));
        long record = -1;
        if (std::sscanf(ReadRowView(Main(), 0).label.c_str(), "record %ld", &record) != 1) {
            ADD_FAILURE() << "picking item " << item << " shows no record's rows";
        }
        return data - static_cast<LRESULT>(record) * static_cast<LRESULT>(sizeof(ConfigRecord));
    }
};

TEST_F(ConfigLoadTest, ManyRecordsShowInTheListBoxOwnOrderWithTheFirstSelected) {
    const std::string folder = MakeTempFolder("config-load-many");
    const std::vector<ConfigRecord> records = MakeRecords();
    const std::string one = folder + "one.dcf";
    const std::string some = folder + "ten-thousand.dcf";
    const std::string many = folder + "hundred-thousand.dcf";
    ASSERT_TRUE(WriteRecordsFile(one, records, 1));
    ASSERT_TRUE(WriteRecordsFile(some, records, kSomeRecords));
    ASSERT_TRUE(WriteRecordsFile(many, records, kManyRecords));

    // Every load below starts from a one-record list, but the last two.
    const double oneFirst = TimedLoad(one);
    ASSERT_EQ(ComboCount(Combo()), 1);
    const double someSeconds = TimedLoad(some);
    ASSERT_EQ(ComboCount(Combo()), kSomeRecords);
    ExpectRowsOf(0);
    const double oneAgain = TimedLoad(one);
    ASSERT_EQ(ComboCount(Combo()), 1);
    const double manySeconds = TimedLoad(many);
    ASSERT_EQ(ComboCount(Combo()), kManyRecords);
    ExpectRowsOf(0);  // the selected item's record
    const int selection = ComboSelection(Combo());
    ASSERT_GE(selection, 0);

    const OwnOrder expected = ListBoxOwnOrder(records);
    ASSERT_EQ(expected.texts.size(), records.size());
    const std::vector<int> places = SamplePlaces(kManyRecords, selection);
    const Items shown = ReadItems(Combo(), places);
    int misplaced = 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (shown.texts[i] == expected.texts[static_cast<std::size_t>(places[i])]) continue;
        if (++misplaced <= 5) ADD_FAILURE() << "item " << places[i] << " is out of the list box's own order";
    }
    EXPECT_EQ(misplaced, 0);

    // Also among names the list box compares equal, each place holds the very record the list
    // box's own insertion puts there.
    const std::vector<std::int32_t> recordOf = RecordsOf(shown, ArrayStart(kManyRecords - 1), records.size());
    int wrongData = 0;
    for (std::size_t i = 0; i < recordOf.size(); ++i) {
        const std::int32_t want = expected.records[static_cast<std::size_t>(places[i])];
        if (recordOf[i] == want) continue;
        if (++wrongData <= 5) {
            ADD_FAILURE() << "item " << places[i] << " carries record " << recordOf[i] << ", the list box's own order has record "
                          << want << " there";
        }
    }
    EXPECT_EQ(wrongData, 0) << "each item carries the address of the record the list box's own order puts there";
    const auto selected = std::find(places.begin(), places.end(), selection) - places.begin();
    EXPECT_EQ(recordOf[static_cast<std::size_t>(selected)], 0) << "the file's first record is selected";

    // The same file over the full list: the same order again, the first record selected.
    const double manyAgain = TimedLoad(many);
    EXPECT_EQ(ComboSelection(Combo()), selection);
    ExpectRowsOf(0);
    const Items again = ReadItems(Combo(), places);
    EXPECT_TRUE(again.texts == shown.texts) << "a second load of the file shows another order";
    EXPECT_TRUE(RecordsOf(again, ArrayStart(0), records.size()) == recordOf) << "a second load links the items to other records";
    const double oneAfterMany = TimedLoad(one);
    EXPECT_EQ(ComboCount(Combo()), 1);

    const double baseline = std::min(oneFirst, oneAgain);
    std::printf("[ load time ] one record, a one-record list before: %8.1f ms and %.1f ms\n", oneFirst * 1e3, oneAgain * 1e3);
    std::printf("[ load time ] %6ld records, a one-record list before: %8.1f ms, %+8.1f ms beyond one record\n",
                static_cast<long>(kSomeRecords), someSeconds * 1e3, (someSeconds - baseline) * 1e3);
    std::printf("[ load time ] %6ld records, a one-record list before: %8.1f ms, %+8.1f ms beyond one record\n",
                static_cast<long>(kManyRecords), manySeconds * 1e3, (manySeconds - baseline) * 1e3);
    std::printf("[ load time ] %6ld records over %ld records:           %8.1f ms\n", static_cast<long>(kManyRecords),
                static_cast<long>(kManyRecords), manyAgain * 1e3);
    std::printf("[ load time ]      1 record over %ld records:            %8.1f ms\n", static_cast<long>(kManyRecords),
                oneAfterMany * 1e3);
}

TEST_F(ConfigLoadTest, AddSelectsTheNewNameWhereAnEqualNameStandsBeforeIt) {
    // "\xE9lan" and "\xC9lan" compare equal and are no duplicates: they differ beyond ASCII case.
    const std::string path = MakeTempFolder("config-load-add-equal") + "list.dcf";
    const std::vector<ConfigRecord> records = {LabelledRecord("\xE9lan", 0), LabelledRecord("Zeta", 1)};
    ASSERT_TRUE(WriteRecordsFile(path, records, 2));
    ASSERT_GE(TimedLoad(path), 0);
    ASSERT_EQ(ComboCount(Combo()), 2);
    EXPECT_EQ(SelectedConfigName(Main()), "\xE9lan");

    ASSERT_TRUE(AddConfiguration(process_, "\xC9lan"));
    ASSERT_EQ(ComboCount(Combo()), 3) << "the new name was not added";
    EXPECT_EQ(SelectedConfigName(Main()), "\xC9lan") << "the new name is selected, not the one equal to it";
}

}  // namespace
