// The main thread's COM apartment, seen from outside: screen readers call the objects the program
// hands out through COM, and those calls must come to the thread that owns the controls, by its
// message loop. A thread that entered a single-threaded apartment and handed out an object owns
// COM's hidden apartment window (class "OleMainThreadWndClass", a message-only window), which
// takes those calls; a thread in the multithreaded apartment has none, and its readers' calls
// would run on COM's own threads instead. (Under Wine 8 the program's main thread owns that window
// before any read even when the program never enters an apartment itself, so there the check
// tells the right apartment from the wrong one, not from none.)
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "res/resource.h"
#include "res/row_control_ids.h"
#include "tests/window/harness.h"

namespace {

// The message-only apartment windows of COM that the thread owns.
int ApartmentWindowsOf(DWORD processId, DWORD threadId) {
    int owned = 0;
    for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, L"OleMainThreadWndClass", nullptr); window;
         window = FindWindowExW(HWND_MESSAGE, window, L"OleMainThreadWndClass", nullptr)) {
        DWORD owner = 0;
        if (GetWindowThreadProcessId(window, &owner) == threadId && owner == processId) ++owned;
    }
    return owned;
}

using ComApartmentTest = VornakTest;

TEST_F(ComApartmentTest, TheMainThreadTakesReadersCallsInItsOwnApartment) {
    // A read hands out the list's object, which makes the apartment set up its window.
    std::string name;
    ASSERT_TRUE(ReadAccessibleName(Control(IDC_CONFIG_COMBO), &name));
    ASSERT_EQ(name, "Configuration");
    EXPECT_EQ(ApartmentWindowsOf(Pid(), process_.info.dwThreadId), 1)
        << "vornak.exe's main thread (thread " << process_.info.dwThreadId
        << ") owns no single-threaded COM apartment's window after handing out an object";
}

}  // namespace
