// A drop waits while any window of the program's is open beside the main one: the About box, the
// "..." menu, the Add prompt, a file dialog, a message box. It loads nothing, opens nothing and
// changes nothing then; once the window has closed, the same drop loads.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "res/resource.h"
#include "res/row_control_ids.h"
#include "tests/support/config_records.h"
#include "tests/window/harness.h"
#include "tests/window/wide_text.h"
#include "tests/window/window_view.h"

namespace {

std::vector<ConfigRecord> DroppedRecords() { return {MakeRecord("Dropped one", 4), MakeRecord("Dropped two", 5)}; }

// A window of the program's, opened the way a user opens it and closed again.
struct OpenWindow {
    const char* what;
    // Posts what opens it; the drop may follow before it shows.
    std::function<void(const VornakProcess&)> post;
    // Waits for it to show.
    std::function<::testing::AssertionResult(const VornakProcess&)> shown;
    std::function<::testing::AssertionResult(const VornakProcess&)> close;
};

::testing::AssertionResult DialogShown(const VornakProcess& vornak, const char* caption) {
    return WaitForDialog(vornak.info.dwProcessId, caption);
}

::testing::AssertionResult CloseDialog(const VornakProcess& vornak, const char* caption, int button) {
    HWND dialog = FindDialog(vornak.info.dwProcessId, caption);
    if (!dialog) return ::testing::AssertionFailure() << "no dialog \"" << caption << "\" to close";
    PostButtonClick(dialog, button);
    return WaitForDialogGone(vornak.info.dwProcessId, caption);
}

const OpenWindow kWindows[] = {
    {"the About box", [](const VornakProcess& v) { PostMenuCommand(v.mainWindow, IDM_ABOUT); },
     [](const VornakProcess& v) { return DialogShown(v, "About Vornak"); },
     [](const VornakProcess& v) { return CloseDialog(v, "About Vornak", IDOK); }},
    {"the \"...\" menu", [](const VornakProcess& v) { PostButtonClick(v.mainWindow, kRowControlIds[2].sidesPick); },
     [](const VornakProcess& v) { return WaitForMenuPopup(v.info.dwProcessId); },
     [](const VornakProcess& v) {
         PostKey(v.mainWindow, VK_ESCAPE);
         return WaitForMenuPopupGone(v.info.dwProcessId);
     }},
    {"the Add prompt", [](const VornakProcess& v) { PostButtonClick(v.mainWindow, IDC_CONFIG_ADD); },
     [](const VornakProcess& v) { return DialogShown(v, kAddDialogTitle); },
     [](const VornakProcess& v) { return CloseDialog(v, kAddDialogTitle, IDCANCEL); }},
    {"the Load dialog", [](const VornakProcess& v) { PostMenuCommand(v.mainWindow, IDM_LOAD_LIST); },
     [](const VornakProcess& v) { return DialogShown(v, kLoadDialogTitle); },
     [](const VornakProcess& v) { return CloseDialog(v, kLoadDialogTitle, IDCANCEL); }},
    {"the empty list's Save notice", [](const VornakProcess& v) { PostMenuCommand(v.mainWindow, IDM_SAVE_LIST); },
     [](const VornakProcess& v) { return WaitUntil([&] { return FindMessageBox(v.info.dwProcessId) != nullptr; }); },
     [](const VornakProcess& v) {
         return ExpectMessageBox(v.info.dwProcessId, v.mainWindow, "Notice", kEmptyListText);
     }},
};

class DropGateTest : public VornakTest {
protected:
    void Drop(const std::string& path) const {
        ASSERT_TRUE(PostDroppedFiles(process_, {Widen(path)}));
        ASSERT_TRUE(WaitForPostedWork(Main()));
    }
};

TEST_F(DropGateTest, DropIsIgnoredWhileAnyOtherWindowOfTheProgramIsOpen) {
    const std::string dropped = MakeTempFolder("drop-gate") + "dropped.dcf";
    ASSERT_TRUE(WriteFileBytes(dropped, FileImage(DroppedRecords())));
    const WindowView before = ReadWindowView(Main());
    for (const OpenWindow& window : kWindows) {
        // The drop comes once the window shows, and also right behind what opens it, before the
        // window has shown.
        for (const bool waitForIt : {true, false}) {
            SCOPED_TRACE(std::string(window.what) + (waitForIt ? ", shown" : ", just asked for"));
            window.post(process_);
            if (waitForIt) {
                ASSERT_TRUE(window.shown(process_));
            }
            const int shownWindows = CountTopLevelWindows(Pid());
            ASSERT_NO_FATAL_FAILURE(Drop(dropped));
            ASSERT_TRUE(window.shown(process_));
            if (waitForIt) {
                EXPECT_EQ(CountTopLevelWindows(Pid()), shownWindows) << "the drop opened a window beside it";
            }
            EXPECT_EQ(DescribeView(ReadWindowView(Main())), DescribeView(before)) << "the drop changed the window";
            ASSERT_TRUE(window.close(process_));
            ASSERT_TRUE(WaitForPostedWork(Main()));
            EXPECT_TRUE(OnlyMainWindowLeft(Pid(), Main())) << "the ignored drop opened a window once it had closed";
            EXPECT_EQ(DescribeView(ReadWindowView(Main())), DescribeView(before))
                << "the ignored drop loaded once it had closed";
            if (HasFailure()) return;  // the rows after it would start from a changed window
        }
    }
    // With nothing open, the same drop loads.
    ASSERT_NO_FATAL_FAILURE(Drop(dropped));
    ASSERT_TRUE(WaitForConfigCount(Main(), 2));
    EXPECT_EQ(ConfigNames(Main()), (Names{"Dropped one", "Dropped two"}));
}

}  // namespace
