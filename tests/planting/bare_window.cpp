// The bare program that the planting test measures vornak.exe and the setup against: a window
// with common controls 6 through its manifest, importing what vornak.exe imports from the
// KnownDLLs, and doing nothing of its own. What a library planted beside it gets loaded under,
// Wine's own libraries load (while the process starts), not the program.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>

namespace {

constexpr int kBareDialog = 100;  // the template in bare_window.rc

INT_PTR CALLBACK BareDialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_CLOSE) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // One call of each library vornak.exe imports, so that each is an import here too; none of
    // them does anything that loads more.
    InitCommonControls();
    const HRESULT com = CoInitialize(nullptr);
    DragAcceptFiles(nullptr, FALSE);
    SysFreeString(nullptr);
    static_cast<void>(CommDlgExtendedError());
    std::printf("%s", "");
    // A dialog captioned "Bare window", found and closed as vornak.exe's main window is.
    DialogBoxParamW(instance, MAKEINTRESOURCEW(kBareDialog), nullptr, BareDialogProc, 0);
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}
