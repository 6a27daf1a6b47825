// The Alt mnemonics of the main window's buttons (&Roll, &Quit, &Add): each presses its button
// from any control of the window, as the dialog manager matches the underlined letter.
#include <windows.h>

#include <string>

#include "res/resource.h"
#include "tests/window/harness.h"

namespace {

class MnemonicTest : public VornakTest {};

TEST_F(MnemonicTest, AltRRollsFromAnEdit) {
    ASSERT_EQ(ReadText(Control(IDC_RESULTS_1)), "");
    PostAltKey(Control(IDC_COUNT_3), 'R');
    ASSERT_TRUE(WaitForPostedWork(Main())) << "after Alt+R";
    // A fresh window rolls 1d6 in row 1 only.
    const std::string result = ReadText(Control(IDC_RESULTS_1));
    EXPECT_TRUE(result.size() == 1 && result[0] >= '1' && result[0] <= '6')
        << "Alt+R left row 1's Results as \"" << result << "\", not one roll of a d6";
    EXPECT_EQ(ReadText(Control(IDC_RESULTS_2)), "") << "row 2 is not ticked";
    ExpectNoOpenDialog(Pid(), Main());
}

TEST_F(MnemonicTest, AltAOpensTheAddConfigurationDialog) {
    PostAltKey(Control(IDC_LABEL_2), 'A');
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitForDialog(Pid(), kAddDialogTitle, &dialog)) << "after Alt+A";
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), Main());
    EXPECT_TRUE(CancelPrompt(dialog));
}

TEST_F(MnemonicTest, AltQEndsTheProgramWithExitCodeZero) {
    PostAltKey(Control(IDC_RESULTS_1), 'Q');
    DWORD exitCode = 0;
    ASSERT_TRUE(WaitForExit(process_, &exitCode)) << "vornak.exe still runs 10 s after Alt+Q";
    EXPECT_EQ(exitCode, 0u);
}

}  // namespace
