/*
 * Wraps the ANSI window calls for message boxes, control text and check boxes, keeping no state
 * between calls.
 */
#include "app/platform.h"

void ShowErrorMessage(HWND owner, const char* text) {
    MessageBoxA(owner, text, "Error", MB_OK);
}

void ShowNoticeMessage(HWND owner, const char* text) {
    MessageBoxA(owner, text, "Notice", MB_OK);
}

bool AskConfirmation(HWND owner, const char* text) {
    // A box that fails to open returns 0, which counts as No.
    return MessageBoxA(owner, text, "Confirmation", MB_YESNO) == IDYES;
}

void ReadControlText(HWND control, char* buffer, int bufferSize) {
    if (bufferSize <= 0) return;
    // Emptied first, so a failed read leaves no stale text.
    buffer[0] = '\0';
    GetWindowTextA(control, buffer, bufferSize);
    buffer[bufferSize - 1] = '\0';
}

void SetControlText(HWND control, const char* text) {
    SetWindowTextA(control, text);
}

bool IsBoxTicked(HWND box) {
    // An indeterminate box counts as not ticked.
    return SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetBoxTicked(HWND box, bool ticked) {
    SendMessageA(box, BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
}
