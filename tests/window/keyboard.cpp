/*
 * Sends keys by posting messages to the program's windows and reads the focus back from its GUI
 * thread. Posting returns before the key is handled, so PressTab polls the focus until it changes,
 * and FocusControl polls until the wanted control has it.
 */
#include "tests/window/keyboard.h"

#include "tests/window/controls.h"
#include "tests/window/wait.h"

void PostKey(HWND target, UINT virtualKey) {
    // Bit 0 is a repeat count of 1 and the scan code starts at bit 16; Tab, scan code 0x0F, gives
    // 0x000F0001. The release adds bits 30 and 31, key was down and key going up: 0xC00F0001.
    const LPARAM press = 1 | static_cast<LPARAM>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC) << 16);
    PostMessageW(target, WM_KEYDOWN, virtualKey, press);
    PostMessageW(target, WM_KEYUP, virtualKey, press | static_cast<LPARAM>(0xC0000000u));
}

void PostAltKey(HWND target, UINT virtualKey) {
    // Bit 29 is the context code, which says Alt is held.
    const LPARAM press = 1 | static_cast<LPARAM>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC) << 16) | (1 << 29);
    PostMessageW(target, WM_SYSKEYDOWN, virtualKey, press);
    PostMessageW(target, WM_SYSKEYUP, virtualKey, press | static_cast<LPARAM>(0xC0000000u));
}

GUITHREADINFO GuiThreadInfoOf(HWND anyWindowOfProgram) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    const DWORD thread = GetWindowThreadProcessId(anyWindowOfProgram, nullptr);
    if (!thread || !GetGUIThreadInfo(thread, &info)) {
        // Drops anything a failed call left, so callers see null handles.
        info = GUITHREADINFO{};
        info.cbSize = sizeof info;
    }
    return info;
}

HWND FocusedWindow(HWND anyWindowOfProgram) {
    return GuiThreadInfoOf(anyWindowOfProgram).hwndFocus;
}

int FocusedControlId(HWND mainWindow) {
    HWND focus = FocusedWindow(mainWindow);
    while (focus && GetParent(focus) && GetParent(focus) != mainWindow) focus = GetParent(focus);
    // The climb ends at a direct child of the main window, or at a window with no parent, which
    // gives 0.
    return focus && GetParent(focus) == mainWindow ? GetDlgCtrlID(focus) : 0;
}

::testing::AssertionResult FocusControl(HWND mainWindow, int id) {
    HWND control = GetDlgItem(mainWindow, id);
    // TRUE makes WM_NEXTDLGCTL take wParam as the control's handle, not as a direction.
    if (const auto sent = SendTimed(mainWindow, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE); !sent) {
        return sent;
    }
    if (WaitUntil([&] { return FocusedControlId(mainWindow) == id; })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "control " << id << " did not take the focus (it is on "
                                         << FocusedControlId(mainWindow) << ")";
}

::testing::AssertionResult PressTab(HWND mainWindow, int* reached) {
    // Read before the key is posted, or a quick move would go unnoticed.
    HWND from = FocusedWindow(mainWindow);
    *reached = 0;
    PostKey(from ? from : mainWindow, VK_TAB);
    if (!WaitUntil([&] { return FocusedWindow(mainWindow) != from; })) {
        return ::testing::AssertionFailure() << "Tab moved the focus nowhere within " << Seconds(kDefaultWaitMs);
    }
    *reached = FocusedControlId(mainWindow);
    return ::testing::AssertionSuccess();
}
