// File > Save Configuration List and File > Load Configuration List, through the real window
// and the real file dialogs. The ".dcf" files written and expected are byte images built from
// the format itself (dcf_image.h), so a fault in the program's own encoder cannot hide behind
// the same fault in the check.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/config_record.h"
#include "text/text_field.h"
#include "res/resource.h"
#include "tests/support/config_records.h"
#include "tests/window/harness.h"
#include "tests/window/list_fixture.h"
#include "tests/window/record_sets.h"
#include "tests/window/window_view.h"

namespace {

constexpr const char* kSaveTitle = kSaveDialogTitle;
constexpr const char* kLoadTitle = kLoadDialogTitle;
constexpr DWORD kFieldWaitMs = 3000;

std::string NameOf(const ConfigRecord& record) { return ReadTextField(record.name).text; }

class ConfigFileTest : public VornakListTest {
protected:
    void ExpectNoOtherWindow() const { EXPECT_TRUE(OnlyMainWindowLeft(Pid(), Main())); }
    void ExpectMessage(const char* caption, const std::string& text) const {
        ASSERT_TRUE(ExpectMessageBox(Pid(), Main(), caption, text));
    }

    void AddRecords(const std::vector<ConfigRecord>& records) const { ASSERT_TRUE(::AddRecords(process_, records)); }

    // Chooses `path` in the file dialog the command opens (Cancel when path is null).
    void RunFileCommand(int command, const char* path) const { ASSERT_TRUE(::RunFileCommand(process_, command, path)); }
    void SaveAs(const std::string& path) const { RunFileCommand(IDM_SAVE_LIST, path.c_str()); }
    void LoadFrom(const std::string& path) const { RunFileCommand(IDM_LOAD_LIST, path.c_str()); }
    void SaveSucceeds(const std::string& path) const { ASSERT_TRUE(SaveListTo(process_, path)); }
    // A load that succeeds shows no message and leaves the file's records in the list box.
    void LoadSucceeds(const std::string& path, int recordCount) const {
        ASSERT_TRUE(LoadListFrom(process_, path, recordCount));
    }
    void AnswerAsOffered(int command, const std::string& offered, int button) const {
        ASSERT_TRUE(AnswerFileDialogAsOffered(process_, command, offered, button));
    }
};

// ---------------------------------------------------------------------------------------------

TEST_F(ConfigFileTest, SaveWritesTheListInAddOrderAndLoadBringsItBack) {
    const std::string folder = MakeTempFolder("config-file-save-load");
    // Names whose sorted order differs from the order of adding.
    const std::vector<ConfigRecord> records = PartyRecords();
    AddRecords(records);
    ASSERT_FALSE(HasFatalFailure());
    ShowRows(Main(), WithResults(RowsOf(MakeRecord("unsaved", 9)), "stale"));

    // A name typed without an extension gets ".dcf".
    SaveSucceeds(folder + "list");
    EXPECT_EQ(FolderEntries(folder), Names{"list.dcf"}) << "one file, with the default extension, and no temporary file";
    const std::string saved = ReadFileBytes(folder + "list.dcf");
    const std::string expected = FileImage(records);
    EXPECT_TRUE(saved == expected) << "the saved file is not the list in add order: " << FirstDifference(saved, expected);

    // Load into a window that holds other rows and an emptied list.
    PostMenuCommand(Main(), IDM_NEW_LIST);
    ASSERT_TRUE(WaitForConfigCount(Main(), 0));
    ShowRows(Main(), WithResults(RowsOf(MakeRecord("other", 7)), "stale"));
    LoadSucceeds(folder + "list.dcf", 3);
    ASSERT_NO_FATAL_FAILURE(ExpectLoaded(records, PartyNames()));

    // Each name brings back its own rows.
    for (int i = 0; i < 3; ++i) {
        PickComboItem(Main(), Combo(), i);
        const std::string name = ComboItemText(Combo(), i);
        const auto record = std::find_if(records.begin(), records.end(),
                                         [&](const ConfigRecord& r) { return NameOf(r) == name; });
        ASSERT_NE(record, records.end()) << name;
        const std::string want = DescribeRows(RowsOf(*record));
        EXPECT_TRUE(WaitUntil([&] { return DescribeRows(ReadRowsView(Main())) == want; }, kFieldWaitMs))
            << "picking \"" << name << "\" shows\n" << DescribeRows(ReadRowsView(Main())) << "instead of\n" << want;
    }

    // The loaded list keeps the file's order.
    SaveSucceeds(folder + "again.dcf");
    const std::string again = ReadFileBytes(folder + "again.dcf");
    EXPECT_TRUE(again == expected) << "saving the loaded list: " << FirstDifference(again, expected);
    EXPECT_EQ(FolderEntries(folder), (Names{"again.dcf", "list.dcf"}));
}

TEST_F(ConfigFileTest, ListFromFileIsSavedBackByteForByteOverAnExistingFile) {
    const std::string folder = MakeTempFolder("config-file-byte-for-byte");
    ConfigRecord fullName = WithFillerAfterText(MakeRecord("", 4), 0x40);
    std::memcpy(fullName.name, "abcdefghijklmnopqrstuvwxyz0123456789", sizeof fullName.name);  // no NUL at all
    const std::vector<ConfigRecord> records = {
        WithFillerAfterText(MakeRecord("First", 1), 0x80),
        WithFillerAfterText(MakeRecord("Twin", 2), 0x10),
        fullName,
        WithFillerAfterText(MakeRecord("Twin", 3), 0xC3),
    };
    const std::string image = FileImage(records);
    const std::string trailing("after the last record\0\xFF", 23);
    ASSERT_TRUE(WriteFileBytes(folder + "from.dcf", image + trailing));
    const std::string oldTarget(2000, 'o');  // longer than the new file: it must not survive at the end
    ASSERT_TRUE(WriteFileBytes(folder + "target.dcf", oldTarget));

    ShowRows(Main(), WithResults(RowsOf(MakeRecord("before", 8)), "stale"));
    LoadSucceeds(folder + "from.dcf", 4);
    // Every record shows, both of the same name, a name without NUL in full.
    ASSERT_NO_FATAL_FAILURE(ExpectLoaded(records, Names{"abcdefghijklmnopqrstuvwxyz0123456789", "First", "Twin", "Twin"}));

    // The two "Twin" items lead to the two different records.
    std::vector<std::string> twinsWanted = {DescribeRows(RowsOf(records[1])), DescribeRows(RowsOf(records[3]))};
    std::vector<std::string> twinsShown;
    for (int index : {2, 3}) {
        PickComboItem(Main(), Combo(), index);
        std::string shown;
        // What the rows show is checked below, for both items together.
        static_cast<void>(WaitUntil([&] {
            shown = DescribeRows(ReadRowsView(Main()));
            return std::find(twinsWanted.begin(), twinsWanted.end(), shown) != twinsWanted.end();
        }, kFieldWaitMs));
        twinsShown.push_back(shown);
    }
    std::sort(twinsShown.begin(), twinsShown.end());
    std::sort(twinsWanted.begin(), twinsWanted.end());
    EXPECT_EQ(twinsShown, twinsWanted);

    // Replacing an existing file asks nothing: the next window is the success notice.
    SaveSucceeds(folder + "target.dcf");
    const std::string saved = ReadFileBytes(folder + "target.dcf");
    EXPECT_TRUE(saved == image) << "bytes after the texts' NULs are written back as read, nothing after the last record: "
                                << FirstDifference(saved, image);
    EXPECT_EQ(FolderEntries(folder), (Names{"from.dcf", "target.dcf"})) << "no temporary file is left";
}

TEST_F(ConfigFileTest, EachFileDialogOpensWithThePathOfThePreviousLoadOrSave) {
    const std::string folder = MakeTempFolder("config-file-shared-path");
    const std::vector<ConfigRecord> onFile = {MakeRecord("One", 1), MakeRecord("Two", 2)};
    ASSERT_TRUE(WriteFileBytes(folder + "first.dcf", FileImage(onFile)));

    // The first dialog of a window offers no name.
    AnswerAsOffered(IDM_LOAD_LIST, "", IDCANCEL);
    ExpectNoOtherWindow();

    LoadSucceeds(folder + "first.dcf", 2);
    ShowRows(Main(), RowsOf(MakeRecord("Three", 3)));
    AddConfiguration("Three");
    ASSERT_FALSE(HasFatalFailure());

    // Save after Load: OK with the name as offered writes the loaded file.
    AnswerAsOffered(IDM_SAVE_LIST, "first.dcf", IDOK);
    ExpectMessage("Notice", kSavedText);
    const std::string expectedThree = FileImage({onFile[0], onFile[1], MakeRecord("Three", 3)});
    const std::string first = ReadFileBytes(folder + "first.dcf");
    EXPECT_TRUE(first == expectedThree) << "the save went elsewhere or wrote other bytes: "
                                        << FirstDifference(first, expectedThree);

    // Load after Save, and a cancelled dialog keeps the name too.
    SaveSucceeds(folder + "second");
    AnswerAsOffered(IDM_LOAD_LIST, "second.dcf", IDCANCEL);
    ExpectNoOtherWindow();
    PostMenuCommand(Main(), IDM_NEW_LIST);
    ASSERT_TRUE(WaitForConfigCount(Main(), 0));
    AnswerAsOffered(IDM_LOAD_LIST, "second.dcf", IDOK);
    ASSERT_TRUE(WaitForConfigCount(Main(), 3));
    ExpectNoOtherWindow();
    EXPECT_EQ(Items(), (Names{"One", "Three", "Two"}));
    EXPECT_EQ(SelectedName(), "One");
    EXPECT_EQ(FolderEntries(folder), (Names{"first.dcf", "second.dcf"}));
}

TEST_F(ConfigFileTest, EmptyListIsNotSavedAndCancelledDialogsChangeNothing) {
    PostMenuCommand(Main(), IDM_SAVE_LIST);
    ExpectMessage("Notice", kEmptyListText);
    ExpectNoOtherWindow();  // in particular no Save dialog
    EXPECT_EQ(FindDialog(Pid(), kSaveTitle), nullptr);

    ShowRows(Main(), RowsOf(MakeRecord("Kept", 1)));
    AddConfiguration("Kept");
    ASSERT_FALSE(HasFatalFailure());
    ShowRows(Main(), WithResults(RowsOf(MakeRecord("edited", 2)), "rolled"));
    const WindowView before = View();

    for (const auto& command : {std::make_pair(IDM_SAVE_LIST, kSaveTitle), std::make_pair(IDM_LOAD_LIST, kLoadTitle)}) {
        SCOPED_TRACE(command.second);
        RunFileCommand(command.first, nullptr);
        ExpectNoOtherWindow();
        EXPECT_EQ(DescribeView(View()), DescribeView(before));
    }
}

TEST_F(ConfigFileTest, RefusedLoadsLeaveListAndRowsAsTheyWere) {
    const std::string folder = MakeTempFolder("config-file-refused");
    const std::vector<ConfigRecord> held = {MakeRecord("Held one", 1), MakeRecord("Held two", 2)};
    ASSERT_TRUE(WriteFileBytes(folder + "held.dcf", FileImage(held)));
    LoadSucceeds(folder + "held.dcf", 2);
    PickComboItem(Main(), Combo(), 1);
    ShowRows(Main(), WithResults(RowsOf(MakeRecord("edited", 5)), "rolled"));
    const WindowView before = View();
    ASSERT_EQ(before.selection, 1);

    const std::string one = RecordImage(MakeRecord("Lost", 3));
    struct Case {
        const char* file;
        bool create;  // false: the file does not exist
        std::string bytes;
        const char* caption;
        std::string text;  // empty: the "could not open" notice for this path
    };
    const Case cases[] = {
        {"missing.dcf", false, "", "Notice", ""},
        {"no-folder\\missing.dcf", false, "", "Notice", ""},
        {"lower-case.dcf", true, HeaderImage(1, "dice") + one, "Error", kNotConfigText},
        {"other-magic.dcf", true, HeaderImage(1, "DICF") + one, "Error", kNotConfigText},
        {"empty.dcf", true, "", "Error", kNotConfigText},
        {"three-bytes.dcf", true, "DIC", "Error", kNotConfigText},
        {"minus-one.dcf", true, HeaderImage(-1) + one, "Error", kNotConfigText},
        {"most-negative.dcf", true, HeaderImage(INT32_MIN) + one, "Error", kNotConfigText},
        {"one-short.dcf", true, HeaderImage(2) + one + one.substr(1), "Error", kDamagedText},
        {"count-only.dcf", true, HeaderImage(1), "Error", kDamagedText},
        {"huge-count.dcf", true, HeaderImage(INT32_MAX) + one, "Error", kDamagedText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = folder + c.file;
        if (c.create) {
            ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        }
        LoadFrom(path);
        const std::string text =
            c.text.empty() ? CannotOpenText(path, "No such file or directory") : c.text;
        ExpectMessage(c.caption, text);
        ExpectNoOtherWindow();
        EXPECT_EQ(DescribeView(View()), DescribeView(before));
        if (HasFatalFailure()) return;
    }
}

TEST_F(ConfigFileTest, FileOfNoRecordsLoadsAnEmptyListAndKeepsTheRows) {
    const std::string folder = MakeTempFolder("config-file-no-records");
    ASSERT_TRUE(WriteFileBytes(folder + "held.dcf", FileImage({MakeRecord("Held", 1)})));
    ASSERT_TRUE(WriteFileBytes(folder + "none.dcf", HeaderImage(0) + "ignored bytes after the header"));
    LoadSucceeds(folder + "held.dcf", 1);
    const RowsView rows = WithResults(RowsOf(MakeRecord("edited", 2)), "rolled");
    ShowRows(Main(), rows);

    LoadSucceeds(folder + "none.dcf", 0);
    EXPECT_EQ(ComboSelection(Combo()), -1);
    EXPECT_EQ(DescribeRows(ReadRowsView(Main())), DescribeRows(rows)) << "rows and Results stay as they were";

    PostMenuCommand(Main(), IDM_SAVE_LIST);
    ExpectMessage("Notice", kEmptyListText);
    ExpectNoOtherWindow();
}

TEST_F(ConfigFileTest, UnwritableTargetIsReportedAndLeftAlone) {
    const std::string folder = MakeTempFolder("config-file-unwritable");
    ShowRows(Main(), RowsOf(MakeRecord("Kept", 1)));
    AddConfiguration("Kept");
    ASSERT_FALSE(HasFatalFailure());
    const WindowView before = View();
    const std::string old = FileImage({MakeRecord("Old", 6)});
    ASSERT_TRUE(WriteFileBytes(folder + "in-use.dcf", old));

    {
        // Another program holds the file open for the whole save and lets nobody write it: the
        // save waits a moment for it, then says so (SaveReaderTest has every share mode).
        HANDLE held = CreateFileA((folder + "in-use.dcf").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        SaveAs(folder + "in-use.dcf");
        ExpectMessage("Error", kInUseText);
        ExpectNoOtherWindow();
        CloseHandle(held);
    }
    EXPECT_TRUE(ReadFileBytes(folder + "in-use.dcf") == old) << "the file in use was changed";

    SaveAs(folder + "no-folder\\list.dcf");
    ExpectMessage("Notice", kCannotWriteText);
    ExpectNoOtherWindow();

    EXPECT_EQ(FolderEntries(folder), Names{"in-use.dcf"}) << "no temporary file and no new folder";
    EXPECT_EQ(DescribeView(View()), DescribeView(before));
}

TEST_F(ConfigFileTest, PathOfTheGreatestLengthSavesAndLoadsLeavingNoStrayFile) {
    // A folder so deep that the full path of the saved file is 255 characters, near the most the
    // narrow file calls take: no temporary name longer than the file's own fits beside it there.
    const std::string base = MakeTempFolder("config-file-long-path");
    const std::string fileName = "ab.dcf";
    constexpr std::size_t kPathChars = 255;
    ASSERT_LT(base.size() + fileName.size() + 1, kPathChars);
    const std::string folder = base + std::string(kPathChars - base.size() - fileName.size() - 1, 'f');
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << "cannot make " << folder;
    const std::string path = folder + "\\" + fileName;
    ASSERT_EQ(path.size(), kPathChars);

    const std::vector<ConfigRecord> records = {MakeRecord("Long", 1), MakeRecord("Way", 2)};
    AddRecords(records);
    ASSERT_FALSE(HasFatalFailure());
    SaveSucceeds(path);
    EXPECT_EQ(FolderEntries(folder + "\\"), Names{fileName}) << "no temporary file is left";
    const std::string saved = ReadFileBytes(path);
    const std::string expected = FileImage(records);
    EXPECT_TRUE(saved == expected) << FirstDifference(saved, expected);

    // Saved again over itself, and loaded back.
    SaveSucceeds(path);
    EXPECT_EQ(FolderEntries(folder + "\\"), Names{fileName}) << "no temporary file is left";
    PostMenuCommand(Main(), IDM_NEW_LIST);
    ASSERT_TRUE(WaitForConfigCount(Main(), 0));
    LoadSucceeds(path, 2);
    EXPECT_EQ(Items(), (Names{"Long", "Way"}));
    EXPECT_EQ(SelectedName(), "Long");
}

// Run by the CTest entry window_tests_full_disk, which starts this program under a file-size
// limit (tests/wine/wine-exec-file-limit.sh): vornak.exe inherits it, so every write past the
// limit fails as on a full disk. Elsewhere the test is skipped.
class ConfigFileFullDiskTest : public ConfigFileTest {};

TEST_F(ConfigFileFullDiskTest, FailedWriteKeepsTheOldFileAndSaysSo) {
    const char* limitKib = std::getenv("VORNAK_FILE_SIZE_LIMIT_KIB");
    if (!limitKib || std::atoi(limitKib) <= 0) {
        GTEST_SKIP() << "needs a file-size limit: run by the CTest entry window_tests_full_disk";
    }
    const std::size_t limitBytes = static_cast<std::size_t>(std::atoi(limitKib)) * 1024;
    const std::string folder = MakeTempFolder("config-file-full-disk");

    // The limit is really in force for this program (and so for the vornak.exe it started).
    const std::string probe = folder + "probe";
    EXPECT_FALSE(WriteFileBytes(probe, std::string(limitBytes + 1, 'p')))
        << "a file of " << limitBytes + 1 << " bytes could be written: no file-size limit is in force";
    DeleteFileA(probe.c_str());
    ASSERT_FALSE(HasFailure());

    const std::string old = FileImage({MakeRecord("Old one", 11), MakeRecord("Old two", 12)});
    ASSERT_LT(old.size(), limitBytes);
    ASSERT_TRUE(WriteFileBytes(folder + "old.dcf", old));

    // A list that fits under the limit still saves.
    std::vector<ConfigRecord> records = {MakeRecord("Small", 0)};
    AddRecords(records);
    ASSERT_FALSE(HasFatalFailure());
    SaveSucceeds(folder + "small.dcf");
    EXPECT_TRUE(ReadFileBytes(folder + "small.dcf") == FileImage(records));

    // One that does not fit fails half-way.
    const int needed = static_cast<int>(limitBytes / kConfigRecordSize) + 2;
    std::vector<ConfigRecord> more;
    for (int i = 1; i < needed; ++i) more.push_back(MakeRecord("Big " + std::to_string(i), i));
    AddRecords(more);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GT(FileImage(records).size() + more.size() * kConfigRecordSize, limitBytes);
    const WindowView before = View();

    for (const char* target : {"old.dcf", "new.dcf"}) {
        SCOPED_TRACE(target);
        SaveAs(folder + target);
        ExpectMessage("Error", kWriteFailedText);
        ExpectNoOtherWindow();  // in particular no "Configuration saved."
    }
    bool newExists = true;
    ReadFileBytes(folder + "new.dcf", &newExists);
    EXPECT_FALSE(newExists) << "a failed save to a new name leaves no file";
    const std::string after = ReadFileBytes(folder + "old.dcf");
    EXPECT_TRUE(after == old) << "the old file was damaged: " << FirstDifference(after, old);
    EXPECT_EQ(FolderEntries(folder), (Names{"old.dcf", "small.dcf"})) << "no temporary file is left";
    EXPECT_EQ(DescribeView(View()), DescribeView(before)) << "the list stays as it was";
}

}  // namespace
