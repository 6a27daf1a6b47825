#include "ui/platform.h"

#include <cstdarg>
#include <cstdio>

#include "text/whole_characters.h"
#include "ui/ansi_text.h"

namespace {

// Room for any text a control is given: the Results' 255 characters are the longest.
constexpr int kControlTextChars = 512;

}  // namespace

HINSTANCE appInstance = nullptr;

void ShowErrorMessage(HWND owner, const char* text) {
    MessageBoxA(owner, text, "Error", MB_OK);
}

void ShowNoticeMessage(HWND owner, const char* text) {
    MessageBoxA(owner, text, "Notice", MB_OK);
}

int ShowFormattedMessage(HWND owner, const char* format, const char* caption, UINT type, ...) {
    char text[4096];
    va_list args;
    va_start(args, type);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return MessageBoxA(owner, text, caption, type);
}

bool AskConfirmation(HWND owner, const char* text) {
    return MessageBoxA(owner, text, "Confirmation", MB_YESNO) == IDYES;
}

bool IsAnsiLeadByte(unsigned char byte) {
    return IsDBCSLeadByteEx(CP_ACP, byte) != FALSE;
}

void ReadControlText(HWND control, char* buffer, int bufferSize) {
    if (bufferSize <= 0) return;
    buffer[0] = '\0';
    GetWindowTextA(control, buffer, bufferSize);
    // A text that does not fit is cut after any byte, also after the first byte of a
    // double-byte character.
    CutToWholeCharacters(buffer, static_cast<std::size_t>(bufferSize), IsAnsiLeadByte);
}

void SetControlText(HWND control, const char* text) {
    WCHAR wide[kControlTextChars];
    if (WidenAnsiText(text, wide, kControlTextChars)) {
        SetWindowTextW(control, wide);
    } else {
        SetWindowTextA(control, text);
    }
}

bool IsBoxTicked(HWND box) {
    return SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetBoxTicked(HWND box, bool ticked) {
    SendMessageA(box, BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
}
