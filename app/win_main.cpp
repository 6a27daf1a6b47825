#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "app/main_window.h"
#include "app/process_end.h"
#include "app/shell_files.h"
#include "app/system_library.h"
#include "res/resource.h"
#include "ui/platform.h"

namespace {

// The program from its window's start to the end of its message loop; the exit code.
int RunProgram() {
    // Screen readers take the controls' named accessible objects through COM, in this thread.
    struct ComApartment {
        HRESULT joined = CoInitialize(nullptr);
        ~ComApartment() { if (SUCCEEDED(joined)) CoUninitialize(); }
    } com;

    // The template is visible by its own style, so nothing needs to show the window.
    HWND mainWindow = CreateDialogParamA(appInstance, MAKEINTRESOURCEA(IDD_MAIN), nullptr, MainDialogProc, 0);
    if (!mainWindow) {
        // A window that died while it was set up has posted its quit message, which would end
        // the message box at once.
        MSG quit;
        while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        MessageBoxA(nullptr, "Could not load window.", "Error", MB_OK);
        return 0;
    }
    AcceptFilesFromShell(mainWindow);

    // The loop takes messages in their wide form, so a double-byte character typed or committed
    // by an input method reaches an edit whole; the system converts for the ANSI procedures.
    MSG msg;
    for (;;) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) return 0;
        if (got == -1) return -1;
        if (!IsDialogMessageW(mainWindow, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
    // Before anything else of the program's can load a library.
    NarrowLibrarySearch();
    appInstance = hInstance;
    InitCommonControls();  // registers the up-down class the template uses
    // Left only with COM shut down, which RunProgram's end does.
    EndProcess(static_cast<UINT>(RunProgram()));
}
