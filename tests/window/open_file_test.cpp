// Opening a ".dcf" file from the shell: named on vornak.exe's command line, or dropped onto its
// window. Either loads as File > Load loads a chosen file: the same checks and messages, the
// same list and selection afterwards, and the next Load or Save dialog starts at that file.
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/config_record.h"
#include "res/resource.h"
#include "text/text_field.h"
#include "tests/support/config_records.h"
#include "tests/window/harness.h"
#include "tests/window/list_fixture.h"
#include "tests/window/long_paths.h"
#include "tests/window/record_sets.h"
#include "tests/window/wide_text.h"
#include "tests/window/window_view.h"

namespace {

StartOptions CommandLine(const std::string& arguments, const std::string& currentFolder = {}) {
    StartOptions options;
    options.arguments = arguments;
    options.currentFolder = currentFolder;
    return options;
}

StartOptions WideCommandLine(const std::wstring& arguments) {
    StartOptions options;
    options.wideArguments = arguments;
    return options;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }
std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

// The name the system gives the file in the ANSI code page by itself, best fit allowed: "l" for
// a Polish l with a stroke, or "?" for a character it has nothing near for.
std::string BestFitName(const std::wstring& name) { return Narrow(name.c_str(), static_cast<int>(name.size())); }

bool CodePageHolds(const std::wstring& text) {
    return Widen(BestFitName(text)) == text;
}

class OpenFromShellTest : public VornakListTest {
protected:
    // Adds one configuration, saves through a Save dialog left as it opened, and checks that the
    // file at `path` (which the dialog offered as `offered`) now holds the list with it.
    void ExpectSaveDialogStartsAt(const std::wstring& path, const std::string& offered,
                                  std::vector<ConfigRecord> records) const {
        ShowRows(Main(), RowsOf(MakeRecord("Added", 9)));
        ASSERT_TRUE(::AddConfiguration(process_, "Added"));
        ASSERT_TRUE(AnswerFileDialogAsOffered(process_, IDM_SAVE_LIST, offered, IDOK));
        ASSERT_TRUE(ExpectMessageBox(Pid(), Main(), "Notice", kSavedText));
        records.push_back(MakeRecord("Added", 9));
        const std::string saved = ReadFileBytes(path);
        const std::string expected = FileImage(records);
        EXPECT_TRUE(saved == expected) << "OK in the Save dialog as offered wrote elsewhere or other bytes: "
                                       << FirstDifference(saved, expected);
    }
};

// ---------------------------------------------------------------------------------------------
// The command line. SetUp starts nothing: each test starts vornak.exe with its own command line.

class CommandLineTest : public OpenFromShellTest {
protected:
    void SetUp() override {}

    // What a window started without a file shows, to compare a start with a refused file with.
    WindowView BareView() {
        EXPECT_TRUE(Start());
        const WindowView view = View();
        StopVornak(process_);
        return view;
    }
};

TEST_F(CommandLineTest, QuotedPathWithASpaceLoadsAndTheNextDialogsStartAtIt) {
    const std::string folder = MakeTempFolder("open-command-line") + "party folder\\";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string path = folder + "party night.dcf";
    ASSERT_TRUE(WriteFileBytes(path, FileImage(PartyRecords())));

    ASSERT_TRUE(Start(CommandLine(Quoted(path))));
    ASSERT_NO_FATAL_FAILURE(ExpectLoaded(PartyRecords(), PartyNames()));
    EXPECT_TRUE(AnswerFileDialogAsOffered(process_, IDM_LOAD_LIST, "party night.dcf", IDCANCEL));
    ExpectSaveDialogStartsAt(Widen(path), "party night.dcf", PartyRecords());
}

TEST_F(CommandLineTest, RelativePathLoadsFromTheCurrentFolderAndFurtherArgumentsAreIgnored) {
    const std::string folder = MakeTempFolder("open-command-line-relative");
    ASSERT_TRUE(CreateDirectoryA((folder + "sub").c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(folder + "sub\\list.dcf", FileImage(PartyRecords())));
    // Were either of these loaded, the list would differ or a message would come.
    ASSERT_TRUE(WriteFileBytes(folder + "other.dcf", FileImage(OtherRecords())));
    ASSERT_TRUE(WriteFileBytes(folder + "refused.dcf", "not a configuration file"));
    struct Case {
        const char* arguments;
        std::string currentFolder;
    };
    const Case cases[] = {
        {"sub\\list.dcf other.dcf refused.dcf", folder},
        {"..\\sub\\list.dcf \"..\\other.dcf\"", folder + "sub\\"},
        {"list.dcf \"\"", folder + "sub\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.arguments) + " in " + c.currentFolder);
        ASSERT_TRUE(Start(CommandLine(c.arguments, c.currentFolder)));
        ASSERT_NO_FATAL_FAILURE(ExpectLoaded(PartyRecords(), PartyNames()));
        EXPECT_TRUE(AnswerFileDialogAsOffered(process_, IDM_LOAD_LIST, "list.dcf", IDCANCEL));
        StopVornak(process_);
    }
}

TEST_F(CommandLineTest, MissingUnreadableAndRefusedFilesGetLoadsMessagesAndTheWindowOpensAsWithout) {
    const WindowView bare = BareView();
    ASSERT_FALSE(HasFailure());
    // An empty argument names no file.
    ASSERT_TRUE(Start(CommandLine("\"\"")));
    EXPECT_TRUE(OnlyMainWindowLeft(Pid(), Main()));
    EXPECT_EQ(DescribeView(View()), DescribeView(bare)) << "an empty argument";
    StopVornak(process_);

    const std::string folder = MakeTempFolder("open-command-line-refused");
    const std::string one = RecordImage(MakeRecord("Lost", 3));
    struct Case {
        const char* file;
        bool create;  // false: the file does not exist
        std::string bytes;
        const char* caption;
        std::string text;  // empty: the "could not open" notice for this path, with `reason`
        const char* reason;
    };
    const Case cases[] = {
        {"missing.dcf", false, "", "Notice", "", "No such file or directory"},
        {"no-folder\\missing.dcf", false, "", "Notice", "", "No such file or directory"},
        {"locked.dcf", true, HeaderImage(1) + one, "Notice", "", "Permission denied"},
        {"lower-case.dcf", true, HeaderImage(1, "dice") + one, "Error", kNotConfigText, nullptr},
        {"empty.dcf", true, "", "Error", kNotConfigText, nullptr},
        {"one-short.dcf", true, HeaderImage(2) + one + one.substr(1), "Error", kDamagedText, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = folder + c.file;
        if (c.create) {
            ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        }
        // Held open by this program, sharing nothing: the open fails as it does for a file in use.
        HANDLE held = INVALID_HANDLE_VALUE;
        if (std::string(c.file) == "locked.dcf") {
            held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
        }
        ASSERT_TRUE(Start(CommandLine(Quoted(path))));
        const std::string text = c.text.empty() ? CannotOpenText(path, c.reason) : c.text;
        EXPECT_TRUE(ExpectMessageBox(Pid(), Main(), c.caption, text));
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        EXPECT_TRUE(OnlyMainWindowLeft(Pid(), Main()));
        EXPECT_EQ(DescribeView(View()), DescribeView(bare)) << "the window opens as without a file";
        // As after choosing the file in the Load dialog.
        EXPECT_TRUE(AnswerFileDialogAsOffered(process_, IDM_LOAD_LIST, FileNameOf(path), IDCANCEL));
        StopVornak(process_);
        if (HasFatalFailure()) return;
    }
}

TEST_F(CommandLineTest, PathOfTheGreatestLengthLoadsAndALongerOneByItsShortName) {
    // The narrow file calls take MAX_PATH - 1 characters. A folder of 200 characters leaves room
    // for names that bring the path to exactly that, and beyond it.
    const std::string base = MakeTempFolder("open-command-line-long");
    ASSERT_LT(base.size(), 190u);
    const std::string folder = base + std::string(199 - base.size(), 'f') + "\\";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << "cannot make " << folder;
    struct Case {
        std::size_t pathChars;
        bool byShortName;
    };
    for (const Case c : {Case{MAX_PATH - 1, false}, Case{MAX_PATH + 40, true}}) {
        SCOPED_TRACE(std::to_string(c.pathChars) + " characters");
        const std::string name = std::string(c.pathChars - folder.size() - 4, 'n') + ".dcf";
        const std::string path = folder + name;
        ASSERT_EQ(path.size(), c.pathChars);
        // This program reaches a path of MAX_PATH characters or more in its long form.
        const std::wstring reached = (c.pathChars >= MAX_PATH ? L"\\\\?\\" : L"") + Widen(path);
        ASSERT_TRUE(WriteFileBytes(reached, FileImage(PartyRecords())));
        const std::string offered = c.byShortName ? FileNameOf(ShortPathOf(reached)) : name;
        ASSERT_FALSE(offered.empty()) << "the file has no short name";

        ASSERT_TRUE(Start(CommandLine(Quoted(path))));
        ASSERT_NO_FATAL_FAILURE(ExpectLoaded(PartyRecords(), PartyNames()));
        ExpectSaveDialogStartsAt(reached, offered, PartyRecords());
        StopVornak(process_);
        if (HasFatalFailure()) return;
    }
}

// A name the ANSI code page cannot hold never turns into the name of another file: it is opened
// by its short name, or reported as Load reports a file it cannot open.
TEST_F(CommandLineTest, NameTheCodePageCannotHoldOpensByItsShortNameOrIsReported) {
    const std::string folder = MakeTempFolder("open-command-line-code-page");
    // "Party" in Japanese, and a Polish town whose l with a stroke has a best fit of "l".
    const std::wstring japanese = L"\x30D1\x30FC\x30C6\x30A3\x30FC.dcf";
    const std::wstring polish = L"\x0141\x00F3\x0064\x017A.dcf";
    for (const std::wstring& name : {japanese, polish}) {
        ASSERT_FALSE(CodePageHolds(name)) << "the code page " << GetACP() << " holds " << BestFitName(name)
                                          << ": this test needs one that does not";
    }
    // Where the best fit of the Polish name lands, another file waits.
    const std::string decoy = BestFitName(polish);
    ASSERT_EQ(decoy.find('?'), std::string::npos) << "no best fit for the Polish name: " << decoy;
    ASSERT_TRUE(WriteFileBytes(folder + decoy, FileImage(OtherRecords())));

    for (const std::wstring& name : {polish, japanese}) {
        SCOPED_TRACE(BestFitName(name));
        const std::wstring path = Widen(folder) + name;
        ASSERT_TRUE(WriteFileBytes(path, FileImage(PartyRecords())));
        const std::string shortName = FileNameOf(ShortPathOf(path));
        ASSERT_FALSE(shortName.empty()) << "the file has no short name";

        ASSERT_TRUE(Start(WideCommandLine(Quoted(path))));
        ASSERT_NO_FATAL_FAILURE(ExpectLoaded(PartyRecords(), PartyNames()));
        ExpectSaveDialogStartsAt(path, shortName, PartyRecords());
        StopVornak(process_);
        if (HasFatalFailure()) return;
    }

    // Without a file there is no short name to open it by.
    const std::wstring missing = Widen(folder) + L"\x5B58\x5728\x3057\x306A\x3044.dcf";
    char shown[MAX_PATH] = {};
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, missing.c_str(), -1, shown, MAX_PATH, nullptr, nullptr);
    ASSERT_TRUE(Start(WideCommandLine(Quoted(missing))));
    EXPECT_TRUE(ExpectMessageBox(Pid(), Main(), "Notice", CannotOpenText(shown, "No such file or directory")));
    EXPECT_TRUE(OnlyMainWindowLeft(Pid(), Main()));
    EXPECT_EQ(Items(), Names{});
    EXPECT_TRUE(AnswerFileDialogAsOffered(process_, IDM_LOAD_LIST, "", IDCANCEL))
        << "a name that names no file is not offered";
}

// The command line keeps a path of at most 1,023 units, as a drop does: one of exactly that loads,
// a longer one is refused as too long and the file that its beginning names is not loaded.
TEST_F(CommandLineTest, PathAtTheEndOfWhatIsKeptLoadsAndALongerOneLoadsNothing) {
    constexpr std::size_t kKeptChars = 1023;
    std::wstring beginning;
    ASSERT_TRUE(MakeFileOfPathLength("open-command-line-kept", kKeptChars, FileImage(PartyRecords()), &beginning));
    const std::string shown = Narrow(beginning.c_str(), static_cast<int>(beginning.size()));
    const WindowView bare = BareView();
    for (const std::wstring& more : {std::wstring(L"x."), std::wstring(L"x")}) {
        const std::wstring named = beginning + more;
        SCOPED_TRACE(std::to_string(named.size()) + " units");
        ASSERT_TRUE(Start(WideCommandLine(Quoted(named))));
        EXPECT_TRUE(ExpectMessageBox(Pid(), Main(), "Notice", CannotOpenText(shown, std::strerror(ENAMETOOLONG))));
        EXPECT_TRUE(OnlyMainWindowLeft(Pid(), Main()));
        EXPECT_EQ(DescribeView(View()), DescribeView(bare)) << "the file the path's beginning names was loaded";
        StopVornak(process_);
        if (HasFatalFailure()) return;
    }
    SCOPED_TRACE("1023 units");
    ASSERT_TRUE(Start(WideCommandLine(Quoted(beginning))));
    ASSERT_NO_FATAL_FAILURE(ExpectLoaded(PartyRecords(), PartyNames()));
}

// ---------------------------------------------------------------------------------------------
// Drops onto the main window.

class DropFileTest : public OpenFromShellTest {
protected:
    void Drop(const std::vector<std::wstring>& paths) const {
        ASSERT_TRUE(PostDroppedFiles(process_, paths));
        ASSERT_TRUE(WaitForPostedWork(Main()));
    }
    void Drop(const std::string& path) const { Drop(std::vector<std::wstring>{Widen(path)}); }
};

TEST_F(DropFileTest, FirstOfSeveralDroppedFilesLoadsAndTheNextDialogsStartAtIt) {
    const std::string folder = MakeTempFolder("open-drop-several");
    const std::wstring first = Widen(folder) + L"\x30D1\x30FC\x30C6\x30A3\x30FC party.dcf";
    ASSERT_TRUE(WriteFileBytes(first, FileImage(PartyRecords())));
    ASSERT_TRUE(WriteFileBytes(folder + "second.dcf", FileImage(OtherRecords())));
    ASSERT_TRUE(WriteFileBytes(folder + "refused.dcf", "not a configuration file"));

    Drop({first, Widen(folder + "second.dcf"), Widen(folder + "refused.dcf")});
    ASSERT_NO_FATAL_FAILURE(ExpectLoaded(PartyRecords(), PartyNames()));
    const std::string offered = FileNameOf(CodePageHolds(first) ? BestFitName(first) : ShortPathOf(first));
    ExpectSaveDialogStartsAt(first, offered, PartyRecords());

    // A later drop replaces the list as a later Load does.
    Drop(folder + "second.dcf");
    ASSERT_NO_FATAL_FAILURE(ExpectLoaded(OtherRecords(), Names{"Other one", "Other two"}));
}

TEST_F(DropFileTest, RefusedDropGetsLoadsMessageAndLeavesListAndRows) {
    const std::string folder = MakeTempFolder("open-drop-refused");
    ASSERT_TRUE(WriteFileBytes(folder + "held.dcf", FileImage(PartyRecords())));
    Drop(folder + "held.dcf");
    ASSERT_NO_FATAL_FAILURE(ExpectLoaded(PartyRecords(), PartyNames()));
    ASSERT_TRUE(PickConfiguration(process_, "Mid"));
    ShowRows(Main(), WithResults(RowsOf(MakeRecord("edited", 5)), "rolled"));
    const WindowView before = View();

    const std::string one = RecordImage(MakeRecord("Lost", 3));
    struct Case {
        const char* file;
        std::string bytes;  // empty: the file does not exist
        const char* caption;
        std::string text;   // empty: the "could not open" notice for this path
    };
    const Case cases[] = {
        {"missing.dcf", "", "Notice", ""},
        {"lower-case.dcf", HeaderImage(1, "dice") + one, "Error", kNotConfigText},
        {"huge-count.dcf", HeaderImage(INT32_MAX) + one, "Error", kDamagedText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = folder + c.file;
        if (!c.bytes.empty()) {
            ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        }
        ASSERT_TRUE(PostDroppedFiles(process_, {Widen(path)}));
        const std::string text = c.text.empty() ? CannotOpenText(path, "No such file or directory") : c.text;
        ASSERT_TRUE(ExpectMessageBox(Pid(), Main(), c.caption, text));
        EXPECT_TRUE(OnlyMainWindowLeft(Pid(), Main()));
        EXPECT_EQ(DescribeView(View()), DescribeView(before));
    }
}

// A dropped path longer than any path the program opens is refused as too long, and the file
// that its beginning names is not loaded in its stead. One of exactly the most it keeps loads.
TEST_F(DropFileTest, PathLongerThanAnyOpenedIsRefusedAndItsBeginningLoadsNothing) {
    // A file whose whole path is 1,023 units, the most the program keeps of a path it is handed;
    // the longer dropped paths are that file's path and more.
    constexpr std::size_t kKeptChars = 1023;
    std::wstring beginning;
    ASSERT_TRUE(MakeFileOfPathLength("open-drop-too-long", kKeptChars, FileImage(PartyRecords()), &beginning));
    const std::string shown = Narrow(beginning.c_str(), static_cast<int>(beginning.size()));

    const WindowView before = View();
    for (const std::wstring& more : {std::wstring(L".dcf"), std::wstring(L"x."), std::wstring(L"x")}) {
        const std::wstring dropped = beginning + more;
        SCOPED_TRACE(std::to_string(dropped.size()) + " units");
        ASSERT_TRUE(PostDroppedFiles(process_, {dropped}));
        ASSERT_TRUE(ExpectMessageBox(Pid(), Main(), "Notice", CannotOpenText(shown, std::strerror(ENAMETOOLONG))));
        EXPECT_TRUE(OnlyMainWindowLeft(Pid(), Main()));
        EXPECT_EQ(DescribeView(View()), DescribeView(before)) << "the file the path's beginning names was loaded";
    }
    SCOPED_TRACE("1023 units");
    Drop({beginning});
    ASSERT_NO_FATAL_FAILURE(ExpectLoaded(PartyRecords(), PartyNames()));
}

// While a list command waits on its question or dialog, a drop is ignored: it opens nothing,
// changes nothing, and the command goes on as if it had not come.
TEST_F(DropFileTest, DropIsIgnoredWhileTheDeleteQuestionOrTheLoadDialogIsOpen) {
    const std::string folder = MakeTempFolder("open-drop-while-asked");
    const std::string dropped = folder + "dropped.dcf";
    ASSERT_TRUE(WriteFileBytes(dropped, FileImage(OtherRecords())));
    for (const char* name : {"A", "B"}) ASSERT_TRUE(::AddConfiguration(process_, name));
    ASSERT_TRUE(PickConfiguration(process_, "A"));
    const WindowView before = View();

    PostMenuCommand(Main(), IDC_CONFIG_DELETE);
    ASSERT_TRUE(WaitUntil([&] { return FindMessageBox(Pid()) != nullptr; })) << "Delete asked nothing";
    Drop(dropped);
    EXPECT_EQ(OpenDialogs(Pid(), Main()).size(), 1u) << "the drop opened a window beside the question";
    EXPECT_EQ(DescribeView(View()), DescribeView(before)) << "the drop changed the window while Delete asked";
    ASSERT_TRUE(ExpectMessageBox(Pid(), Main(), "Confirmation", kDeleteQuestion, IDNO));
    EXPECT_TRUE(OnlyMainWindowLeft(Pid(), Main()));
    EXPECT_EQ(DescribeView(View()), DescribeView(before));

    PostMenuCommand(Main(), IDM_LOAD_LIST);
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitForDialog(Pid(), kLoadDialogTitle, &dialog));
    Drop(dropped);
    EXPECT_EQ(OpenDialogs(Pid(), Main()).size(), 1u) << "the drop opened a window beside the Load dialog";
    EXPECT_EQ(DescribeView(View()), DescribeView(before)) << "the drop changed the window while Load asked";
    PostButtonClick(dialog, IDCANCEL);
    ASSERT_TRUE(WaitForDialogGone(Pid(), kLoadDialogTitle));
    EXPECT_TRUE(OnlyMainWindowLeft(Pid(), Main()));
    EXPECT_EQ(DescribeView(View()), DescribeView(before));
    EXPECT_TRUE(AnswerFileDialogAsOffered(process_, IDM_LOAD_LIST, "", IDCANCEL))
        << "the ignored drop left its name for the next dialog";

    // Once nothing waits, the same drop loads.
    Drop(dropped);
    ASSERT_NO_FATAL_FAILURE(ExpectLoaded(OtherRecords(), Names{"Other one", "Other two"}));
}

}  // namespace
