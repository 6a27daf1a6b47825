#include "app/about_box.h"

#include "res/resource.h"
#include "ui/platform.h"

void ShowAboutBox(HWND owner) {
    if (DialogBoxParamA(appInstance, MAKEINTRESOURCEA(IDD_ABOUT), owner, AboutDialogProc, 0) < 0) {
        MessageBoxA(owner, "Could not open about box", "Hello", MB_OK);
    }
}

// Any command (OK, Enter, Escape) and the close box end the box.
INT_PTR CALLBACK AboutDialogProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
    case WM_CLOSE:
    case WM_DESTROY:
        EndDialog(hwnd, 0);
        return TRUE;
    default:
        return FALSE;
    }
}
