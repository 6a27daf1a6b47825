// Closing the main window while one of its own modal windows is open: by the close box's
// WM_CLOSE, File > Exit or Quit, all of which arrive although the modal window disables the main
// window. The program must end with 0 and do nothing after. Its state record is filled with a
// poison pattern when it is freed, so a command that went on with it would fault.
#include <windows.h>

#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "res/resource.h"
#include "tests/window/harness.h"

namespace {

struct Closer {
    const char* what;
    void (*close)(HWND mainWindow);
};

const Closer kClosers[] = {
    {"WM_CLOSE", [](HWND main) { PostMessageA(main, WM_CLOSE, 0, 0); }},
    {"File > Exit", [](HWND main) { PostMenuCommand(main, IDM_EXIT); }},
    {"Quit", [](HWND main) { PostMenuCommand(main, IDC_QUIT); }},
};

// Opens a modal window and leaves it open.
struct Modal {
    const char* what;
    ::testing::AssertionResult (*open)(const VornakProcess& process);
};

::testing::AssertionResult OpenDialogTitled(const VornakProcess& process, int command, const char* title) {
    PostMenuCommand(process.mainWindow, command);
    return WaitForDialog(process.info.dwProcessId, title);
}

const Modal kModals[] = {
    // A name typed and not yet confirmed: a command that went on would add it.
    {"the Add dialog",
     [](const VornakProcess& process) {
         HWND dialog = nullptr;
         auto opened = OpenAddDialog(process, &dialog);
         if (opened) SetText(GetDlgItem(dialog, IDC_CONFIG_NAME), "typed before the close");
         return opened;
     }},
    {"the Delete question",
     [](const VornakProcess& process) {
         if (auto added = AddConfiguration(process, "doomed"); !added) return added;
         PostMenuCommand(process.mainWindow, IDC_CONFIG_DELETE);
         return WaitUntil([&] { return FindMessageBox(process.info.dwProcessId) != nullptr; });
     }},
    {"the Save dialog",
     [](const VornakProcess& process) {
         if (auto added = AddConfiguration(process, "kept"); !added) return added;
         return OpenDialogTitled(process, IDM_SAVE_LIST, kSaveDialogTitle);
     }},
    {"the Load dialog",
     [](const VornakProcess& process) { return OpenDialogTitled(process, IDM_LOAD_LIST, kLoadDialogTitle); }},
    {"the About box",
     [](const VornakProcess& process) { return OpenDialogTitled(process, IDM_ABOUT, "About Vornak"); }},
};

TEST(ClosingTest, ClosingDuringAModalWindowEndsTheProgramWithZero) {
    for (std::size_t m = 0; m < std::size(kModals); ++m) {
        for (std::size_t c = 0; c < std::size(kClosers); ++c) {
            // Every modal with WM_CLOSE; the Add dialog, whose command has the most left to do,
            // with every way to close.
            if (m != 0 && c != 0) continue;
            const Modal& modal = kModals[m];
            const Closer& closer = kClosers[c];
            SCOPED_TRACE(std::string(closer.what) + " while " + modal.what + " is open");
            VornakProcess process;
            std::string error;
            ASSERT_TRUE(StartVornak(process, {}, &error)) << error;
            EXPECT_TRUE(modal.open(process)) << "opening " << modal.what;
            closer.close(process.mainWindow);
            DWORD exitCode = STILL_ACTIVE;
            EXPECT_TRUE(WaitForExit(process, &exitCode)) << "the program did not end";
            EXPECT_EQ(exitCode, 0u) << "the program did not end cleanly (0x" << std::hex << exitCode << ")";
            StopVornak(process);
        }
    }
}

}  // namespace
