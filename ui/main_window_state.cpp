#include "ui/main_window_state.h"

MainWindowState* GetMainWindowState(HWND hwnd) {
    return reinterpret_cast<MainWindowState*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

bool MainWindowStands(HWND hwnd) {
    // The record is detached before it is freed, and only from a window being destroyed.
    return IsWindow(hwnd) && GetMainWindowState(hwnd) != nullptr;
}
