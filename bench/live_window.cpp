#include "bench/live_window.h"

#include <commctrl.h>
#include <objbase.h>

#include "app/main_window.h"
#include "res/resource.h"
#include "ui/platform.h"

HWND MakeLiveMainWindow() {
    appInstance = GetModuleHandleA(nullptr);
    InitCommonControls();
    CoInitialize(nullptr);
    return CreateDialogParamA(appInstance, MAKEINTRESOURCEA(IDD_MAIN), nullptr, MainDialogProc, 0);
}

void EndLiveMainWindow(HWND mainWindow) {
    if (mainWindow) DestroyWindow(mainWindow);
    CoUninitialize();
}
