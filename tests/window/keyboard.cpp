#include "tests/window/keyboard.h"

void PostKey(HWND target, UINT virtualKey) {
    const LPARAM press = 1 | static_cast<LPARAM>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC) << 16);
    PostMessageW(target, WM_KEYDOWN, virtualKey, press);
    PostMessageW(target, WM_KEYUP, virtualKey, press | static_cast<LPARAM>(0xC0000000u));
}

void PostAltKey(HWND target, UINT virtualKey) {
    const LPARAM press = 1 | static_cast<LPARAM>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC) << 16) | (1 << 29);
    PostMessageW(target, WM_SYSKEYDOWN, virtualKey, press);
    PostMessageW(target, WM_SYSKEYUP, virtualKey, press | static_cast<LPARAM>(0xC0000000u));
}

GUITHREADINFO GuiThreadInfoOf(HWND anyWindowOfProgram) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    const DWORD thread = GetWindowThreadProcessId(anyWindowOfProgram, nullptr);
    if (!thread || !GetGUIThreadInfo(thread, &info)) {
        info = GUITHREADINFO{};
        info.cbSize = sizeof info;
    }
    return info;
}

HWND FocusedWindow(HWND anyWindowOfProgram) {
    return GuiThreadInfoOf(anyWindowOfProgram).hwndFocus;
}
