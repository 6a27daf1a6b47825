// Text in the user's own code page: typed into the rows, cut to fit a label or a name, kept in
// the configuration list and its files, and sorted by the system's rules. The program's text is
// ANSI, so what the tests compare is bytes of the ANSI code page this process and vornak.exe
// share (Wine takes it from the Unix locale: ja_JP.UTF-8 gives 932, ru_RU.UTF-8 1251). The cases
// that only a double-byte code page has say so and are skipped elsewhere.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/config_record.h"
#include "res/resource.h"
#include "res/row_control_ids.h"
#include "tests/support/config_records.h"
#include "tests/window/harness.h"
#include "tests/window/list_fixture.h"
#include "tests/window/wide_text.h"
#include "tests/window/window_view.h"

namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kRecordSize = sizeof(ConfigRecord);
constexpr std::size_t kLabelOffset = offsetof(ConfigRecord, rows);  // row 1's label in a record

// The text in the ANSI code page, or "" with *exact false when some character has no byte form.
std::string Ansi(const std::wstring& text, bool* exact = nullptr) {
    std::string out;
    const bool whole = NarrowExactly(text, &out);
    if (exact) *exact = whole;
    return out;
}

bool Representable(const std::wstring& text) {
    bool exact = false;
    Ansi(text, &exact);
    return exact;
}

// What an ANSI control shows for these bytes, read back as ANSI: the system's own conversion
// there and back (a lead byte with no trail byte becomes a character of its own).
std::string ShownAs(const std::string& bytes) {
    const std::wstring wide = Widen(bytes);
    return Narrow(wide.data(), static_cast<int>(wide.size()));
}

std::string Hex(const std::string& bytes) { return HexBytes(bytes); }

std::string CodePoints(const std::wstring& text) {
    std::string out;
    char one[12];
    for (const wchar_t c : text) {
        std::snprintf(one, sizeof one, "%sU+%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
        out += one;
    }
    return out;
}

bool IsDoubleByteCodePage() {
    CPINFO info = {};
    return GetCPInfo(CP_ACP, &info) && info.MaxCharSize == 2;
}

// A word in the code page's own script: Japanese for 932, Russian for 1251, else Latin.
std::wstring LocalWord() {
    for (const wchar_t* word : {L"\u65E5\u672C\u8A9E\u30E9\u30D9\u30EB", L"\u0416\u0440\u0435\u0431\u0438\u0439",
                                L"D\u00E9s \u00E0 jouer"}) {
        if (Representable(word)) return word;
    }
    return L"Dice";
}

// The longest beginning of `text` whose ANSI form fits in `maxBytes`, found character by
// character: the cut a buffer of maxBytes + 1 bytes should make.
std::string WholeCharactersWithin(const std::wstring& text, std::size_t maxBytes) {
    std::string kept;
    for (const wchar_t c : text) {
        const std::string one = Ansi(std::wstring(1, c));
        if (kept.size() + one.size() > maxBytes) break;
        kept += one;
    }
    return kept;
}

std::string Field(const std::string& file, std::size_t offset, std::size_t size) {
    return offset + size <= file.size() ? file.substr(offset, size) : std::string();
}

// A field as the program writes it for `text`: the text, then zero bytes to the field's end.
std::string ZeroFilledField(const std::string& text, std::size_t size) {
    std::string out = text.substr(0, size);
    out.resize(size, '\0');
    return out;
}

// A record named `name` whose six rows are 2d6 with Roll and Add ticked, each labelled `label`.
ConfigRecord TwoDiceRecord(const std::string& name, const std::string& label) {
    ConfigRecord record{};
    PutTextField(record.name, kNameFieldSize, name);
    for (RowSetting& row : record.rows) {
        PutTextField(row.label, kLabelFieldSize, label);
        row.rollEnabled = 1;
        row.addTogether = 1;
        row.count = 2;
        row.sides = 6;
    }
    return record;
}

// The item order a sorted list box of this process gives the names, under the same locale.
Names SystemSortedOrder(const Names& names) {
    HWND list = CreateWindowExA(0, "ComboBox", "", WS_POPUP | CBS_DROPDOWNLIST | CBS_SORT, 0, 0, 100, 100, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    for (const std::string& name : names) SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    Names sorted;
    for (int i = 0; i < ComboCount(list); ++i) sorted.push_back(ComboItemText(list, i));
    DestroyWindow(list);
    return sorted;
}

class LocaleTest : public VornakListTest {
protected:
    HWND Label(int row) const { return Control(kRowControlIds[row].label); }

    void AddNamed(const std::string& name) {
        SCOPED_TRACE("adding \"" + Hex(name) + "\"");
        ASSERT_TRUE(::AddConfiguration(process_, name));
    }

    void SaveTo(const std::string& path) {
        ASSERT_TRUE(SaveListTo(process_, path));
        ASSERT_TRUE(WaitForPostedWork(Main()));
    }

    void LoadFrom(const std::string& path, int records) { ASSERT_TRUE(LoadListFrom(process_, path, records)); }

    // Types the text into the control one character at a time, as posted by the system: WM_CHAR
    // for a key (TranslateMessage's output), WM_IME_CHAR for what an input method commits.
    void Type(HWND control, UINT message, const std::wstring& text) {
        for (const wchar_t c : text) PostMessageW(control, message, c, 1);
        ASSERT_TRUE(WaitForPostedWork(Main()));
    }
};

TEST_F(LocaleTest, TypedTextArrivesWholeAndStaysThroughARoll) {
    const std::wstring word = LocalWord() + L" 2";
    const std::string expected = Ansi(word);
    std::printf("code page %u: typing %s, which is %s in the code page\n", GetACP(), CodePoints(word).c_str(),
                Hex(expected).c_str());
    struct Way {
        const char* name;
        UINT message;
    };
    for (const Way way : {Way{"WM_CHAR", WM_CHAR}, Way{"WM_IME_CHAR", WM_IME_CHAR}}) {
        SCOPED_TRACE(way.name);
        SetText(Label(0), "");
        ASSERT_NO_FATAL_FAILURE(Type(Label(0), way.message, word));
        const std::string typed = ReadText(Label(0));
        std::printf("  %s: the label holds %s\n", way.name, Hex(typed).c_str());
        EXPECT_EQ(Hex(expected), Hex(typed)) << "the typed label";

        SetText(Control(kRowControlIds[0].results), "");
        PostButtonClick(Main(), IDC_ROLL);
        ASSERT_TRUE(WaitForPostedWork(Main()));
        EXPECT_FALSE(ReadText(Control(kRowControlIds[0].results)).empty()) << "Roll filled no Results";
        EXPECT_EQ(Hex(expected), Hex(ReadText(Label(0)))) << "the label after the roll";
    }
}

// A label keeps 31 bytes and a name 32. Where the last byte that fits is the first of a
// double-byte character, the whole character goes.
TEST_F(LocaleTest, LongLabelsAndNamesAreCutAfterAWholeCharacter) {
    const std::wstring one = LocalWord().substr(0, 1);
    const std::wstring run(40, one[0]);
    struct Cut {
        std::wstring text;
        std::size_t maxBytes;
    };
    // Row 1's and the name's cut fall inside a double-byte character, row 2's after one.
    const Cut labels[] = {{run, kLabelMaxChars}, {L"a" + run, kLabelMaxChars}};
    const Cut name = {L"a" + run, kNameMaxChars};
    if (!IsDoubleByteCodePage()) {
        std::printf("code page %u has no double-byte characters: the cuts keep every byte that fits\n", GetACP());
    }

    for (int r = 0; r < 2; ++r) SetText(Label(r), Ansi(labels[r].text));
    ASSERT_NO_FATAL_FAILURE(AddNamed(Ansi(name.text)));
    const std::string keptName = WholeCharactersWithin(name.text, name.maxBytes);
    EXPECT_EQ(Names{keptName}, ConfigNames(Main())) << "the list shows the name as cut";

    const std::string folder = MakeTempFolder("locale-cut");
    ASSERT_NO_FATAL_FAILURE(SaveTo(folder + "cut.dcf"));
    const std::string file = ReadFileBytes(folder + "cut.dcf");
    ASSERT_EQ(kHeaderSize + kRecordSize, file.size());
    const std::string nameField = Field(file, kHeaderSize, kNameFieldSize);
    std::printf("code page %u: name typed %s\n  file holds %s\n", GetACP(), Hex(Ansi(name.text)).c_str(), Hex(nameField).c_str());
    EXPECT_EQ(Hex(ZeroFilledField(keptName, kNameFieldSize)), Hex(nameField)) << "the name field";
    for (int r = 0; r < 2; ++r) {
        const std::string kept = WholeCharactersWithin(labels[r].text, labels[r].maxBytes);
        const std::string labelField = Field(file, kHeaderSize + kLabelOffset + r * sizeof(RowSetting), kLabelFieldSize);
        std::printf("  row %d label file holds %s\n", r + 1, Hex(labelField).c_str());
        EXPECT_EQ(Hex(ZeroFilledField(kept, kLabelFieldSize)), Hex(labelField)) << "row " << r + 1 << "'s label field";

        // Picking the configuration shows the label as it was kept.
        SetText(Label(r), "x");
        ASSERT_NO_FATAL_FAILURE(Pick(keptName));
        EXPECT_EQ(Hex(kept), Hex(ReadText(Label(r)))) << "row " << r + 1 << "'s label after picking";
    }
}

TEST_F(LocaleTest, LocalNamesAndLabelsAreKeptPickedSavedAndLoadedByteForByte) {
    const std::wstring word = LocalWord();
    const std::string first = Ansi(word);
    const std::string second = Ansi(word.substr(0, 2) + L" 2");
    RowsView rows = ReadRowsView(Main());
    for (int r = 0; r < kRows; ++r) rows[r].label = Ansi(word.substr(0, 1 + r % word.size()));
    ShowRows(Main(), rows);
    ASSERT_NO_FATAL_FAILURE(AddNamed(first));
    const RowsView other = ReadRowsView(Main());
    RowsView cleared = rows;
    for (RowView& row : cleared) row.label = "other";
    ShowRows(Main(), cleared);
    ASSERT_NO_FATAL_FAILURE(AddNamed(second));

    ASSERT_NO_FATAL_FAILURE(Pick(first));
    EXPECT_EQ(DescribeRows(other), DescribeRows(ReadRowsView(Main()))) << "picking the first name again";
    EXPECT_EQ(first, SelectedConfigName(Main()));

    const std::string folder = MakeTempFolder("locale-save-load");
    ASSERT_NO_FATAL_FAILURE(SaveTo(folder + "saved.dcf"));
    const std::string saved = ReadFileBytes(folder + "saved.dcf");
    ASSERT_EQ(kHeaderSize + 2 * kRecordSize, saved.size());
    const std::string nameField = Field(saved, kHeaderSize, kNameFieldSize);
    const std::string labelField = Field(saved, kHeaderSize + kLabelOffset + 5 * sizeof(RowSetting), kLabelFieldSize);
    std::printf("code page %u: name %s typed as %s\n  list shows %s\n  file holds %s\n  row 6 label %s in the file\n",
                GetACP(), CodePoints(word).c_str(), Hex(first).c_str(), Hex(ConfigNames(Main()).front()).c_str(),
                Hex(nameField).c_str(), Hex(labelField).c_str());
    EXPECT_EQ(Hex(ZeroFilledField(first, kNameFieldSize)), Hex(nameField)) << "the first record's name field";
    EXPECT_EQ(Hex(ZeroFilledField(rows[5].label, kLabelFieldSize)), Hex(labelField)) << "its row 6 label field";

    PostMenuCommand(Main(), IDM_NEW_LIST);
    ASSERT_TRUE(WaitForPostedWork(Main()));
    ShowRows(Main(), cleared);
    ASSERT_NO_FATAL_FAILURE(LoadFrom(folder + "saved.dcf", 2));
    EXPECT_EQ(SystemSortedOrder({first, second}), ConfigNames(Main()));
    ASSERT_NO_FATAL_FAILURE(Pick(first));
    EXPECT_EQ(DescribeRows(other), DescribeRows(ReadRowsView(Main()))) << "picking the loaded name";

    ASSERT_NO_FATAL_FAILURE(SaveTo(folder + "again.dcf"));
    EXPECT_EQ(Hex(saved), Hex(ReadFileBytes(folder + "again.dcf"))) << "the loaded list saved again";
}

// The list box sorts as the system does for the code page; names that differ only in a trail
// byte that is an ASCII letter (Shift-JIS: ア 83 41, ヂ 83 61) are two names.
TEST_F(LocaleTest, ListOrderOfMixedScriptsIsTheSystemsOwn) {
    const wchar_t* const candidates[] = {
        L"apple", L"Zebra", L"\u0411\u0430\u043D\u0430\u043D", L"\u044F\u0431\u043B\u043E\u043A\u043E",
        L"\u0401\u0436", L"\u65E5\u672C", L"\u30A2", L"\u30C2", L"\u3042\u3044", L"b", L"\u00C9clair",
        L"10", L"_x"};
    Names names;
    for (const wchar_t* name : candidates) {
        if (Representable(name)) names.push_back(Ansi(name));
    }
    for (const std::string& name : names) ASSERT_NO_FATAL_FAILURE(AddNamed(name));
    const Names shown = ConfigNames(Main());
    std::string described;
    for (const std::string& name : shown) described += " [" + Hex(name) + "]";
    std::printf("code page %u: %zu names, listed as%s\n", GetACP(), shown.size(), described.c_str());
    EXPECT_EQ(SystemSortedOrder(names), shown);
}

// A file whose text fields end in a lead byte, or fill their field with lead bytes and no NUL,
// loads; each text shows as the system shows those bytes, and the list saves back unchanged.
TEST_F(LocaleTest, FieldsEndingInALeadByteLoadShownAsTheSystemShowsThem) {
    // An odd number of lead bytes after one other byte: the field's last byte is a lead byte.
    const std::string leadsOnly = "a" + std::string(kNameFieldSize - 1, '\x81');
    const std::string labelLeads = "x" + std::string(kLabelFieldSize - 1, '\x93');
    const std::string endsInLead = std::string("ab\x93", 3);
    std::vector<ConfigRecord> records;
    for (const std::string& name : {leadsOnly, endsInLead}) {
        ConfigRecord record = TwoDiceRecord(name, endsInLead);
        PutTextField(record.rows[0].label, kLabelFieldSize, labelLeads);
        record.rows[2].label[kLabelFieldSize - 1] = '\x93';  // a stray lead byte after the NUL
        records.push_back(record);
    }
    const std::string file = FileImage(records);
    const std::string folder = MakeTempFolder("locale-lead-bytes");
    ASSERT_TRUE(WriteFileBytes(folder + "leads.dcf", file));
    ASSERT_NO_FATAL_FAILURE(LoadFrom(folder + "leads.dcf", 2));

    const std::string shownName = ShownAs(leadsOnly);
    EXPECT_EQ(SystemSortedOrder({shownName, ShownAs(endsInLead)}), ConfigNames(Main()));
    ASSERT_NO_FATAL_FAILURE(Pick(shownName));
    std::printf("code page %u: name field %s\n  list shows %s\n  label field %s\n  label shows %s\n"
                "  label field %s\n  label shows %s\n", GetACP(), Hex(leadsOnly).c_str(), Hex(shownName).c_str(),
                Hex(labelLeads).c_str(), Hex(ReadText(Label(0))).c_str(), Hex(endsInLead).c_str(),
                Hex(ReadText(Label(1))).c_str());
    EXPECT_EQ(Hex(ShownAs(labelLeads)), Hex(ReadText(Label(0)))) << "row 1's label";
    EXPECT_EQ(Hex(ShownAs(endsInLead)), Hex(ReadText(Label(1)))) << "row 2's label";
    EXPECT_EQ(Hex(ShownAs(endsInLead)), Hex(ReadText(Label(2)))) << "row 3's label";

    ASSERT_NO_FATAL_FAILURE(SaveTo(folder + "again.dcf"));
    EXPECT_EQ(Hex(file), Hex(ReadFileBytes(folder + "again.dcf"))) << "the loaded list saved again";

    // Delete selects the neighbour also when the list box shows it longer than its field.
    const std::string fullOfLeads = "2" + std::string(kNameFieldSize - 1, '\x81');
    std::vector<ConfigRecord> three;
    for (const std::string& name : {std::string("0"), std::string("1"), fullOfLeads}) {
        three.push_back(TwoDiceRecord(name, name));
    }
    ASSERT_TRUE(WriteFileBytes(folder + "three.dcf", FileImage(three)));
    ASSERT_NO_FATAL_FAILURE(LoadFrom(folder + "three.dcf", 3));
    ASSERT_EQ((Names{"0", "1", ShownAs(fullOfLeads)}), ConfigNames(Main()));
    ASSERT_NO_FATAL_FAILURE(Pick("1"));
    PostButtonClick(Main(), IDC_CONFIG_DELETE);
    ASSERT_TRUE(AnswerMessageBox(Pid(), IDYES));
    ASSERT_TRUE(WaitForConfigCount(Main(), 2)) << "Delete removed nothing";
    ASSERT_TRUE(WaitForPostedWork(Main()));
    EXPECT_EQ(Hex(ShownAs(fullOfLeads)), Hex(SelectedConfigName(Main()))) << "the neighbour after the deleted item";
    EXPECT_EQ(Hex(ShownAs(fullOfLeads)), Hex(ReadText(Label(0)))) << "the neighbour's rows are shown";
}

}  // namespace
