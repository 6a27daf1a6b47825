// The "Configuration:" list after Load and after Add, against a sorted list box of this process
// (the same locale, the same code page) given the same names one at a time in array order: the
// same record at every place, also where the names compare equal. Each case needs names of the
// session's code page; those it cannot write are left out (the CTest runs under the Japanese and
// Russian locales run this file too).
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "res/resource.h"
#include "tests/support/config_records.h"
#include "tests/window/harness.h"
#include "tests/window/wide_text.h"
#include "tests/window/window_view.h"

namespace {

struct OrderCase {
    const char* what;
    std::vector<std::wstring> names;  // in array order
    bool whatFits;  // runs with the names the code page can write; else only with all of them
};

const std::wstring kLongUpper(36, L'X');  // fills the name field: no NUL
const std::wstring kLongLower(36, L'x');

const OrderCase kCases[] = {
    {"e-acute E-acute Strasse strasse", {L"\u00E9", L"\u00C9", L"Stra\u00DFe", L"strasse"}, false},
    {"dup five ways", {L"dup", L"DUP", L"Dup", L"dUp", L"duP"}, false},
    {"A a", {L"A", L"a"}, false},
    {"ae-ligature ae AE AE-ligature", {L"\u00E6", L"ae", L"AE", L"\u00C6"}, false},
    {"co-op CO-OP", {L"co-op", L"CO-OP"}, false},
    {"two empty names", {L"", L""}, false},
    {"36 bytes without NUL", {kLongUpper, kLongLower}, false},
    {"fullwidth A a", {L"\uFF21", L"\uFF41"}, false},
    {"Cyrillic Yo and Ye", {L"\u0401\u043B\u043A\u0430", L"\u0451\u043B\u043A\u0430", L"\u0415\u043B\u043A\u0430",
                            L"\u0435\u043B\u043A\u0430"}, false},
    {"all of them among others",
     {L"m", L"dup", L"\u00E9", L"", L"Zeta", L"DUP", L"\u00C9", L"A", L"co-op", L"Dup", L"\uFF21", L"alpha", L"a",
      L"\u00E6", kLongUpper, L"dUp", L"ae", L"", L"Stra\u00DFe", L"\uFF41", L"CO-OP", L"AE", L"duP", L"strasse",
      L"\u00C6", kLongLower, L"b", L"\u0401\u043B\u043A\u0430", L"dup", L"\u0435\u043B\u043A\u0430"}, true},
};

// The names of the case that the code page can write, as bytes; empty when the case cannot run.
std::vector<std::string> NamesInCodePage(const OrderCase& c) {
    std::vector<std::string> names;
    for (const std::wstring& name : c.names) {
        std::string bytes;
        if (NarrowExactly(name, &bytes)) {
            names.push_back(bytes);
        } else if (!c.whatFits) {
            return {};
        }
    }
    return names;
}

std::string Hex(const std::string& bytes) { return "\"" + HexBytes(bytes) + "\""; }

// The first row's label that MakeRecord gives the record of this index.
std::string LabelOf(int record) { return "cfg " + std::to_string(record) + " row 1"; }

// The records, by index, top first, as a sorted list box of this process with `locale` lists
// them when given their names one at a time in index order.
std::vector<int> OneByOneOrder(const std::vector<std::string>& names, LCID locale) {
    std::vector<int> order;
    HWND combo = CreateWindowExA(0, "COMBOBOX", "", WS_POPUP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, 0, 0, 200, 200,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!combo) return order;
    SendMessageA(combo, CB_SETLOCALE, locale, 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(names[i].c_str()));
        SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(i));
    }
    const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT p = 0; p < count; ++p) order.push_back(static_cast<int>(SendMessageA(combo, CB_GETITEMDATA, p, 0)));
    DestroyWindow(combo);
    return order;
}

class ListOrderTest : public VornakTest {
protected:

    LCID ListLocale() const {
        LRESULT locale = 0;
        EXPECT_TRUE(SendTimed(Combo(), CB_GETLOCALE, 0, 0, &locale));
        return static_cast<LCID>(locale);
    }

    // The list holds the records of `names` (record i named names[i]) at the places the sorted
    // list box's own insertion gives them: the same text at each place, and picking it shows that
    // record's rows.
    void ExpectOneByOneOrder(const std::vector<std::string>& names) const {
        const std::vector<int> expected = OneByOneOrder(names, ListLocale());
        ASSERT_EQ(expected.size(), names.size()) << "the reference list box did not take every name";
        ASSERT_EQ(ComboCount(Combo()), static_cast<int>(names.size()));
        std::string listed;
        std::string wanted;
        for (int place = 0; place < static_cast<int>(names.size()); ++place) {
            PickComboItem(Main(), Combo(), place);
            ASSERT_TRUE(WaitForPostedWork(Main()));
            const std::string label = ReadRowView(Main(), 0).label;
            listed += "\n  " + Hex(ComboItemText(Combo(), place)) + " " + label;
            wanted += "\n  " + Hex(names[static_cast<std::size_t>(expected[place])]) + " " + LabelOf(expected[place]);
        }
        EXPECT_EQ(listed, wanted) << "the list (item text, the record picking it shows), against the list box's own order";
    }
};

TEST_F(ListOrderTest, LoadedNamesStandWhereTheListBoxPutsThemOneByOne) {
    const std::string folder = MakeTempFolder("list-order-load");
    int run = 0;
    for (const OrderCase& c : kCases) {
        const std::vector<std::string> names = NamesInCodePage(c);
        if (names.empty()) continue;
        SCOPED_TRACE(c.what);
        std::printf("code page %u: %s, %zu names\n", GetACP(), c.what, names.size());
        std::vector<ConfigRecord> records;
        for (const std::string& name : names) records.push_back(MakeRecord(name, static_cast<int>(records.size())));
        const std::string path = folder + "case" + std::to_string(run++) + ".dcf";
        ASSERT_TRUE(WriteFileBytes(path, FileImage(records)));

        ASSERT_TRUE(LoadListFrom(process_, path, static_cast<int>(records.size())));
        const std::vector<int> expected = OneByOneOrder(names, ListLocale());
        int firstPlace = -1;
        for (std::size_t p = 0; p < expected.size(); ++p) {
            if (expected[p] == 0) firstPlace = static_cast<int>(p);
        }
        EXPECT_EQ(ComboSelection(Combo()), firstPlace) << "the file's first record is selected";
        ExpectOneByOneOrder(names);
        if (HasFatalFailure()) return;
    }
    EXPECT_GE(run, 5) << "too few cases in this code page";
}

TEST_F(ListOrderTest, AddedNamesStandWhereTheListBoxPutsThemOneByOne) {
    // Names that compare equal but are no duplicates: they differ beyond the letters A to Z.
    const OrderCase added = {"added one by one",
                             {L"\u00E9", L"\u00C9", L"Stra\u00DFe", L"strasse", L"\uFF21", L"\uFF41", L"co-op", L"coop",
                              L"\u00E6", L"\u00C6", L"ae", L"\u0401\u043B\u043A\u0430", L"\u0451\u043B\u043A\u0430"},
                             true};
    const std::vector<std::string> names = NamesInCodePage(added);
    std::printf("code page %u: adding %zu names\n", GetACP(), names.size());
    ASSERT_GE(names.size(), 5u);
    std::vector<std::string> soFar;
    for (const std::string& name : names) {
        SCOPED_TRACE("adding " + Hex(name));
        ShowRows(Main(), RowsOf(MakeRecord(name, static_cast<int>(soFar.size()))));
        ASSERT_TRUE(AddConfiguration(process_, name));
        soFar.push_back(name);
        const std::vector<int> expected = OneByOneOrder(soFar, ListLocale());
        std::string listed;
        std::string wanted;
        for (std::size_t p = 0; p < expected.size(); ++p) {
            listed += " " + Hex(ComboItemText(Combo(), static_cast<int>(p)));
            wanted += " " + Hex(soFar[static_cast<std::size_t>(expected[p])]);
            if (expected[p] == static_cast<int>(soFar.size()) - 1) {
                EXPECT_EQ(ComboSelection(Combo()), static_cast<int>(p)) << "the new name's own item is selected";
            }
        }
        EXPECT_EQ(listed, wanted);
    }
    ExpectOneByOneOrder(soFar);
}

}  // namespace
