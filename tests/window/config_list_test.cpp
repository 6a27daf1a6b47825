// The named configurations as a user meets them: Add with its dialog, picking a name in the
// "Configuration:" list, Delete with its question, and File > New Configuration List.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "res/resource.h"
#include "res/row_control_ids.h"
#include "tests/support/config_records.h"
#include "tests/window/harness.h"
#include "tests/window/list_fixture.h"
#include "tests/window/menus.h"
#include "tests/window/window_view.h"

namespace {

// The rows of the record made from the number `seed`, Results tagged with `resultsTag` and that
// number (empty: no Results text).
RowsView MakeRows(int seed, const std::string& resultsTag) {
    // With seed 2 and tag "s", WithResults is handed the text "s 2". Expectations that go through
    // Picked can pass an empty tag, since Picked clears Results anyway.
    const RowsView rows = RowsOf(MakeRecord("", seed));
    return resultsTag.empty() ? rows : WithResults(rows, resultsTag + " " + std::to_string(seed));
}

// What picking a configuration stored from `rows` shows: the same rows, every Results empty.
RowsView Picked(RowsView rows) {
    // The rows arrive by value, so the clearing works on a copy and callers can go on using their
    // stored or shown set afterwards.
    for (RowView& row : rows) row.results.clear();
    return rows;
}

class ConfigListTest : public VornakListTest {
protected:
    void ExpectNoDialog() const { ExpectNoOpenDialog(Pid(), Main()); }

    // Waits until every dialog has closed and the program has finished what followed.
    ::testing::AssertionResult WaitForDialogsClosed() const { return ::WaitForDialogsClosed(Pid(), Main()); }

    HWND OpenAddDialog() {
        // Stays null if the dialog can't be opened, so the caller has to check the result. EXPECT
        // is used because a fatal ASSERT can't appear in a function that returns a value. The
        // leading :: is needed to reach the free function, which this member's name would
        // otherwise hide.
        HWND dialog = nullptr;
        EXPECT_TRUE(::OpenAddDialog(process_, &dialog));
        return dialog;
    }

    // Types `name` into the Add dialog and presses OK; the dialog is closed on return.
    void SubmitName(const std::string& name) { ASSERT_TRUE(SubmitConfigurationName(process_, name)); }

    // Adds `name`, which the list already holds in some letter case, and checks the refusal.
    void ExpectNameRefused(const std::string& name) {
        SCOPED_TRACE("adding \"" + name + "\"");
        // The Add dialog is already gone when this returns, so the message box looked for next is
        // the answer to the name and not part of the entry.
        ASSERT_NO_FATAL_FAILURE(SubmitName(name));
        EXPECT_TRUE(ExpectMessageBox(Pid(), Main(), "Error", kNameTakenText)) << "the refusal";
        ASSERT_TRUE(WaitForDialogsClosed());
    }

    // Presses Delete and answers its question.
    void DeleteAnswering(int button) {
        // The click is posted so that the test gets control back while the question is still open.
        // A click that waited for its handler would block here, with nobody left to answer.
        PostButtonClick(Main(), IDC_CONFIG_DELETE);
        EXPECT_TRUE(ExpectMessageBox(Pid(), Main(), "Confirmation", kDeleteQuestion, button))
            << "the question after Delete";
        ASSERT_TRUE(WaitForDialogsClosed());
    }

    // Reads the window at the moment of the call, so pending work must be finished first, usually
    // with WaitForPostedWork. Results are compared too: pass the rows through Picked when a stored
    // configuration was just shown, and as they are when the window should be untouched.
    void ExpectRows(const RowsView& expected, const std::string& when) {
        EXPECT_EQ(DescribeRows(expected), DescribeRows(ReadRowsView(Main()))) << "rows " << when;
    }
};

TEST_F(ConfigListTest, AddKeepsTheRowsAndPickingBringsThemBackEveryTime) {
    ShowRows(Main(), MakeRows(1, "before roll"));
    PostButtonClick(Main(), IDC_ROLL);
    ASSERT_TRUE(WaitForPostedWork(Main()));
    const RowsView rolled = ReadRowsView(Main());
    for (int r = 0; r < kRows; ++r) {
        if (rolled[r].roll) {
            ASSERT_NE(MakeRows(1, "before roll")[r].results, rolled[r].results) << "Roll left row " << r + 1;
        }
    }

    ASSERT_NO_FATAL_FAILURE(AddConfiguration("A"));
    ExpectRows(rolled, "after Add");
    EXPECT_EQ(Names{"A"}, Items());
    EXPECT_EQ("A", SelectedName());

    // Picking the name that is already selected brings the stored rows back all the same.
    for (int seed : {2, 3}) {
        ShowRows(Main(), MakeRows(seed, "stale"));
        ASSERT_NO_FATAL_FAILURE(Pick("A"));
        ExpectRows(Picked(rolled), "after picking A over set " + std::to_string(seed));
        EXPECT_EQ("A", SelectedName());
    }
}

TEST_F(ConfigListTest, SnapshotTakesNumbersFromTheirFirst14CharactersAndLabelsUpTo31) {
    struct Case {
        int row;
        int RowControlIds::*control;
        std::string RowView::*field;
        std::string typed;
        std::string shownAfterPick;
    };
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";  // 40 characters
    const Case cases[] = {
        {0, &RowControlIds::count, &RowView::count, "12345678901234567", "2147483647"},
        {0, &RowControlIds::modifier, &RowView::modifier, "-12345678901234567", "-2147483648"},
        {1, &RowControlIds::sides, &RowView::sides, "00000000000000999", "0"},  // 14 zeros, then 999
        {1, &RowControlIds::count, &RowView::count, "00000000000123", "123"},   // exactly 14 characters
        {1, &RowControlIds::modifier, &RowView::modifier, "-000000000009", "-9"},
        {2, &RowControlIds::count, &RowView::count, "  42abc", "42"},
        {2, &RowControlIds::sides, &RowView::sides, "abc", "0"},
        {2, &RowControlIds::modifier, &RowView::modifier, "+17", "17"},
        {3, &RowControlIds::label, &RowView::label, letters, letters.substr(0, 31)},
        {4, &RowControlIds::label, &RowView::label, letters.substr(0, 31), letters.substr(0, 31)},
        {5, &RowControlIds::label, &RowView::label, letters.substr(0, 32), letters.substr(0, 31)},
    };
    RowsView stored = MakeRows(4, "results");
    for (const Case& c : cases) stored[c.row].*c.field = c.typed;
    ShowRows(Main(), stored);
    ASSERT_NO_FATAL_FAILURE(AddConfiguration("Long"));

    ShowRows(Main(), MakeRows(5, "stale"));
    ASSERT_NO_FATAL_FAILURE(Pick("Long"));
    RowsView expected = Picked(stored);
    for (const Case& c : cases) expected[c.row].*c.field = c.shownAfterPick;
    ExpectRows(expected, "after picking the stored long texts");
    for (const Case& c : cases) {
        EXPECT_EQ(c.shownAfterPick, ReadText(Control(kRowControlIds[c.row].*c.control)))
            << "row " << c.row + 1 << " typed as \"" << c.typed << "\"";
    }
}

TEST_F(ConfigListTest, NameDifferingOnlyInLetterCaseIsRefused) {
    const RowsView stored = MakeRows(1, "r");
    ShowRows(Main(), stored);
    ASSERT_NO_FATAL_FAILURE(AddConfiguration("Alpha"));
    const RowsView shown = MakeRows(2, "s");
    ShowRows(Main(), shown);

    for (const char* name : {"alpha", "ALPHA", "aLpHa", "Alpha"}) {
        ASSERT_NO_FATAL_FAILURE(ExpectNameRefused(name));
        EXPECT_EQ(Names{"Alpha"}, Items()) << "after refusing \"" << name << "\"";
        EXPECT_EQ("Alpha", SelectedName()) << "after refusing \"" << name << "\"";
        ExpectRows(shown, std::string("after refusing \"") + name + "\"");
    }
    // The refusals did not overwrite the stored rows.
    ASSERT_NO_FATAL_FAILURE(Pick("Alpha"));
    ExpectRows(Picked(stored), "after picking Alpha");

    // A name the old one begins with is a new name, and it is the one selected.
    ASSERT_NO_FATAL_FAILURE(AddConfiguration("Alph"));
    EXPECT_EQ((Names{"Alph", "Alpha"}), Items());
    EXPECT_EQ("Alph", SelectedName());
}

TEST_F(ConfigListTest, EmptyNamesAreTakenAndLongNamesCutTo32Characters) {
    ASSERT_NO_FATAL_FAILURE(AddConfiguration(""));
    EXPECT_EQ(Names{""}, Items());
    EXPECT_EQ(0, ComboSelection(Combo())) << "the empty name is not selected";

    ASSERT_NO_FATAL_FAILURE(AddConfiguration("m"));
    EXPECT_EQ((Names{"", "m"}), Items());
    EXPECT_EQ("m", SelectedName());

    ASSERT_NO_FATAL_FAILURE(ExpectNameRefused(""));
    EXPECT_EQ((Names{"", "m"}), Items());

    const std::string forty = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
    const std::string kept = forty.substr(0, 32);
    ASSERT_NO_FATAL_FAILURE(AddConfiguration(forty));
    EXPECT_EQ((Names{"", kept, "m"}), Items());
    EXPECT_EQ(kept, SelectedName());

    // Names are compared as stored: one that agrees in its first 32 characters is taken.
    ASSERT_NO_FATAL_FAILURE(ExpectNameRefused(kept + "xyz"));
    EXPECT_EQ((Names{"", kept, "m"}), Items());
}

TEST_F(ConfigListTest, ListIsSortedWithoutRegardToLetterCase) {
    for (const char* name : {"b", "A", "c"}) {
        ASSERT_NO_FATAL_FAILURE(AddConfiguration(name));
        EXPECT_EQ(name, SelectedName()) << "after adding \"" << name << "\"";
    }
    EXPECT_EQ((Names{"A", "b", "c"}), Items());
}

TEST_F(ConfigListTest, CancelEscapeAndTheCloseBoxAddNothing) {
    ShowRows(Main(), MakeRows(1, "r"));
    ASSERT_NO_FATAL_FAILURE(AddConfiguration("Kept"));
    const RowsView shown = MakeRows(2, "s");
    ShowRows(Main(), shown);

    for (const PromptDismissal& way : kPromptDismissals) {
        SCOPED_TRACE(way.name);
        HWND dialog = OpenAddDialog();
        ASSERT_NE(nullptr, dialog);
        HWND nameField = GetDlgItem(dialog, IDC_CONFIG_NAME);
        ASSERT_NE(nullptr, nameField) << "the Add dialog has no name field " << IDC_CONFIG_NAME;
        HWND focus = nullptr;
        const bool focused = WaitUntil([&] { return (focus = FocusedWindow(Main())) == nameField; });
        EXPECT_TRUE(focused) << "the focus is on control " << (focus ? GetDlgCtrlID(focus) : 0) << " ("
                             << (focus ? ClassNameOf(focus) : "none") << "), not on the name field";

        SetText(nameField, "Fresh");
        ASSERT_TRUE(DismissPrompt(dialog, way));
        ASSERT_TRUE(WaitForPostedWork(Main()));
        ExpectNoDialog();
        EXPECT_EQ(Names{"Kept"}, Items());
        EXPECT_EQ("Kept", SelectedName());
        ExpectRows(shown, "after dismissing the dialog");
    }
    // The name itself would have been taken.
    ASSERT_NO_FATAL_FAILURE(AddConfiguration("Fresh"));
    EXPECT_EQ((Names{"Fresh", "Kept"}), Items());
}

TEST_F(ConfigListTest, DeleteWithNothingSelectedAsksNothing) {
    const RowsView start = ReadRowsView(Main());
    PostButtonClick(Main(), IDC_CONFIG_DELETE);
    ASSERT_TRUE(WaitForPostedWork(Main()));
    ExpectNoDialog();
    EXPECT_EQ(Names{}, Items());
    ExpectRows(start, "after Delete on the empty list");

    ShowRows(Main(), MakeRows(1, "r"));
    ASSERT_NO_FATAL_FAILURE(AddConfiguration("A"));
    ASSERT_NO_FATAL_FAILURE(AddConfiguration("B"));
    ASSERT_TRUE(SendTimed(Combo(), CB_SETCURSEL, static_cast<WPARAM>(-1), 0));
    ASSERT_EQ(-1, ComboSelection(Combo())) << "could not clear the selection";
    const RowsView shown = MakeRows(2, "s");
    ShowRows(Main(), shown);
    PostButtonClick(Main(), IDC_CONFIG_DELETE);
    ASSERT_TRUE(WaitForPostedWork(Main()));
    ExpectNoDialog();
    EXPECT_EQ((Names{"A", "B"}), Items());
    ExpectRows(shown, "after Delete with nothing selected");
}

TEST_F(ConfigListTest, DeleteAnsweredNoChangesNothing) {
    ShowRows(Main(), MakeRows(1, "r"));
    ASSERT_NO_FATAL_FAILURE(AddConfiguration("A"));
    ShowRows(Main(), MakeRows(2, "r"));
    ASSERT_NO_FATAL_FAILURE(AddConfiguration("B"));
    ASSERT_NO_FATAL_FAILURE(Pick("A"));
    const RowsView shown = MakeRows(3, "s");
    ShowRows(Main(), shown);

    ASSERT_NO_FATAL_FAILURE(DeleteAnswering(IDNO));
    ExpectNoDialog();
    EXPECT_EQ((Names{"A", "B"}), Items());
    EXPECT_EQ("A", SelectedName());
    ExpectRows(shown, "after answering No");

    // Both records are still there, each with its own rows.
    ASSERT_NO_FATAL_FAILURE(Pick("B"));
    ExpectRows(Picked(MakeRows(2, "")), "after picking B");
    ASSERT_NO_FATAL_FAILURE(Pick("A"));
    ExpectRows(Picked(MakeRows(1, "")), "after picking A");
}

TEST_F(ConfigListTest, DeleteSelectsTheNeighbourAndShowsIt) {
    // A full 32-character name among the neighbours; the add order differs from the list order.
    const std::string longD = "D" + std::string(31, 'd');
    struct Stored {
        std::string name;
        int seed;
    };
    const Stored stored[] = {{"C", 1}, {"A", 2}, {longD, 3}, {"B", 4}};
    for (const Stored& s : stored) {
        ShowRows(Main(), MakeRows(s.seed, "r"));
        ASSERT_NO_FATAL_FAILURE(AddConfiguration(s.name));
    }
    ASSERT_EQ((Names{"A", "B", "C", longD}), Items());
    auto seedOf = [&](const std::string& name) {
        for (const Stored& s : stored) {
            if (s.name == name) return s.seed;
        }
        return 0;
    };

    struct Step {
        std::string deleted;
        Names left;
        std::string selected;
    };
    const Step steps[] = {
        {"C", {"A", "B", longD}, longD},  // inside the list: the one after it
        {longD, {"A", "B"}, "B"},         // last in the list: the one before it
        {"A", {"B"}, "B"},                // first in the list: the one after it
    };
    int junkSeed = 10;
    for (const Step& step : steps) {
        SCOPED_TRACE("deleting \"" + step.deleted + "\"");
        ASSERT_NO_FATAL_FAILURE(Pick(step.deleted));
        ShowRows(Main(), MakeRows(junkSeed++, "stale"));
        ASSERT_NO_FATAL_FAILURE(DeleteAnswering(IDYES));
        EXPECT_EQ(step.left, Items());
        EXPECT_EQ(step.selected, SelectedName());
        ExpectRows(Picked(MakeRows(seedOf(step.selected), "")), "after the deletion");
    }

    // The only one left: the list empties and the rows stay as they are.
    ASSERT_NO_FATAL_FAILURE(Pick("B"));
    const RowsView shown = MakeRows(junkSeed, "stale");
    ShowRows(Main(), shown);
    ASSERT_NO_FATAL_FAILURE(DeleteAnswering(IDYES));
    EXPECT_EQ(Names{}, Items());
    EXPECT_EQ(-1, ComboSelection(Combo()));
    ExpectRows(shown, "after deleting the only configuration");
}

// The program greys none of the File menu's items, whatever the list holds: New, Load and Save
// stay to be chosen with the list empty, with a configuration picked and with the list emptied
// again, and Save refuses an empty list with a message instead (ConfigFileTest).
TEST_F(ConfigListTest, FileMenuKeepsEveryItemEnabledWhateverTheListHolds) {
    auto expectFileMenuEnabled = [&](const char* state) {
        SCOPED_TRACE(state);
        std::vector<MenuItem> bar;
        ASSERT_TRUE(ReadMenuBar(Main(), &bar));
        const MenuItem* file = FindMenuItem(bar, "&File");
        ASSERT_NE(file, nullptr) << "the menu bar has no File:\n" << Describe(bar);
        for (const UINT command : {IDM_NEW_LIST, IDM_LOAD_LIST, IDM_SAVE_LIST, IDM_EXIT}) {
            const auto item = std::find_if(file->items.begin(), file->items.end(),
                                           [&](const MenuItem& i) { return i.id == command; });
            ASSERT_NE(item, file->items.end()) << "File has no command " << command << ":\n" << Describe(bar);
            EXPECT_FALSE(item->greyed) << item->text << " is greyed";
        }
    };
    expectFileMenuEnabled("the list empty");
    ASSERT_NO_FATAL_FAILURE(AddConfiguration("A"));
    ASSERT_EQ("A", SelectedName());
    expectFileMenuEnabled("A picked");
    PostMenuCommand(Main(), IDM_NEW_LIST);
    ASSERT_TRUE(WaitForPostedWork(Main()));
    ASSERT_EQ(Names{}, Items());
    expectFileMenuEnabled("the list emptied by New Configuration List");
}

TEST_F(ConfigListTest, NewConfigurationListEmptiesTheListWithoutAQuestion) {
    const RowsView start = ReadRowsView(Main());
    PostMenuCommand(Main(), IDM_NEW_LIST);
    ASSERT_TRUE(WaitForPostedWork(Main()));
    ExpectNoDialog();
    EXPECT_EQ(Names{}, Items());
    ExpectRows(start, "after New Configuration List on the empty list");

    ShowRows(Main(), MakeRows(1, "r"));
    ASSERT_NO_FATAL_FAILURE(AddConfiguration("A"));
    ASSERT_NO_FATAL_FAILURE(AddConfiguration("B"));
    const RowsView shown = MakeRows(2, "s");
    ShowRows(Main(), shown);
    PostMenuCommand(Main(), IDM_NEW_LIST);
    ASSERT_TRUE(WaitForPostedWork(Main()));
    ExpectNoDialog();
    EXPECT_EQ(Names{}, Items());
    EXPECT_EQ(-1, ComboSelection(Combo()));
    ExpectRows(shown, "after New Configuration List");

    // The records went with their names: the name is free again and holds the new rows.
    ASSERT_NO_FATAL_FAILURE(AddConfiguration("A"));
    EXPECT_EQ(Names{"A"}, Items());
    ShowRows(Main(), MakeRows(3, "s"));
    ASSERT_NO_FATAL_FAILURE(Pick("A"));
    ExpectRows(Picked(shown), "after picking the new A");
}

TEST_F(ConfigListTest, ListNotificationsOtherThanASelectionChangeChangeNothing) {
    const RowsView stored = MakeRows(1, "r");
    ShowRows(Main(), stored);
    ASSERT_NO_FATAL_FAILURE(AddConfiguration("A"));
    const RowsView shown = MakeRows(2, "s");
    ShowRows(Main(), shown);

    struct Notification {
        const char* name;
        WORD code;
    };
    const Notification others[] = {
        {"CBN_DROPDOWN", CBN_DROPDOWN},   {"CBN_CLOSEUP", CBN_CLOSEUP},         {"CBN_SETFOCUS", CBN_SETFOCUS},
        {"CBN_KILLFOCUS", CBN_KILLFOCUS}, {"CBN_SELENDOK", CBN_SELENDOK},       {"CBN_SELENDCANCEL", CBN_SELENDCANCEL},
        {"CBN_DBLCLK", CBN_DBLCLK},
    };
    auto notify = [&](WORD code) {
        PostMessageA(Main(), WM_COMMAND, MAKEWPARAM(IDC_CONFIG_COMBO, code), reinterpret_cast<LPARAM>(Combo()));
    };
    for (const Notification& n : others) {
        notify(n.code);
        ASSERT_TRUE(WaitForPostedWork(Main()));
        ExpectRows(shown, std::string("after ") + n.name);
        EXPECT_EQ(Names{"A"}, Items()) << "after " << n.name;
        ExpectNoDialog();
    }
    // The same message with a selection change does reach the rows.
    notify(CBN_SELCHANGE);
    ASSERT_TRUE(WaitForPostedWork(Main()));
    ExpectRows(Picked(stored), "after CBN_SELCHANGE");
}

// While the Delete question is open the window is disabled, but posted commands still arrive.
class ConfigListWhileAskedTest : public ConfigListTest {
protected:
    // Posts Delete and waits until its question is open, unanswered.
    void OpenDeleteQuestion() {
        PostMenuCommand(Main(), IDC_CONFIG_DELETE);
        // Posting returns before the question is up. Waiting for it makes sure that whatever a
        // test posts next arrives while the question is open.
        ASSERT_TRUE(WaitUntil([&] { return FindMessageBox(Pid()) != nullptr; })) << "Delete asked nothing";
    }
    // Posts `command`, lets it be handled, and checks that it opened nothing beside the question.
    void PostIgnoredCommand(int command, const char* what) {
        PostMenuCommand(Main(), command);
        ASSERT_TRUE(WaitForPostedWork(Main()));
        // The one dialog allowed is the question itself. A count of 0 would fail too, since it
        // would mean that the command had closed the question.
        const std::vector<HWND> dialogs = OpenDialogs(Pid(), Main());
        EXPECT_EQ(dialogs.size(), 1u) << what << " posted while the question was open opened a window of its own";
    }
};

TEST_F(ConfigListWhileAskedTest, SecondDeleteIsIgnoredAndOnlyTheConfirmedRecordGoes) {
    for (const char* name : {"A", "B", "C"}) ASSERT_NO_FATAL_FAILURE(AddConfiguration(name));
    ASSERT_NO_FATAL_FAILURE(Pick("B"));
    ASSERT_NO_FATAL_FAILURE(OpenDeleteQuestion());
    ASSERT_NO_FATAL_FAILURE(PostIgnoredCommand(IDC_CONFIG_DELETE, "a second Delete"));
    ASSERT_TRUE(ExpectMessageBox(Pid(), Main(), "Confirmation", kDeleteQuestion, IDYES));
    ASSERT_NO_FATAL_FAILURE(WaitForDialogsClosed());
    EXPECT_EQ((Names{"A", "C"}), Items()) << "only the confirmed B may go";
    EXPECT_EQ("C", SelectedName());
}

TEST_F(ConfigListWhileAskedTest, ListCommandsWaitForTheAnswerButRollsDoNot) {
    for (const char* name : {"A", "B"}) ASSERT_NO_FATAL_FAILURE(AddConfiguration(name));
    ASSERT_NO_FATAL_FAILURE(Pick("A"));
    ASSERT_NO_FATAL_FAILURE(OpenDeleteQuestion());
    struct Posted {
        int command;
        const char* what;
    };
    const Posted listCommands[] = {
        {IDM_LOAD_LIST, "Load"}, {IDM_SAVE_LIST, "Save"}, {IDC_CONFIG_ADD, "Add"}, {IDM_NEW_LIST, "New"},
    };
    for (const Posted& posted : listCommands) ASSERT_NO_FATAL_FAILURE(PostIgnoredCommand(posted.command, posted.what));
    EXPECT_EQ((Names{"A", "B"}), Items()) << "New emptied the list while Delete asked";
    // A pick would write the picked record over the rows.
    const HWND label = Control(kRowControlIds[0].label);
    SetText(label, "typed meanwhile");
    PostMessageA(Main(), WM_COMMAND, MAKEWPARAM(IDC_CONFIG_COMBO, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Combo()));
    ASSERT_TRUE(WaitForPostedWork(Main()));
    EXPECT_EQ("typed meanwhile", ReadText(label)) << "a pick was applied while Delete asked";

    // A roll still works while the question waits.
    SetText(Control(kRowControlIds[0].results), "");
    PostMenuCommand(Main(), IDC_ROLL);
    ASSERT_TRUE(WaitForPostedWork(Main()));
    EXPECT_NE("", ReadText(Control(kRowControlIds[0].results))) << "Roll did nothing while the question was open";

    ASSERT_TRUE(ExpectMessageBox(Pid(), Main(), "Confirmation", kDeleteQuestion, IDYES));
    ASSERT_NO_FATAL_FAILURE(WaitForDialogsClosed());
    EXPECT_EQ(Names{"B"}, Items()) << "only the confirmed A may go";
    EXPECT_EQ("B", SelectedName());
    // And once answered, the list commands work again.
    ASSERT_NO_FATAL_FAILURE(AddConfiguration("C"));
    EXPECT_EQ((Names{"B", "C"}), Items());
}

}  // namespace
