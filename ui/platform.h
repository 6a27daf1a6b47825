// The few platform operations the handlers share: message boxes with the program's captions,
// bounded reads of control text, and check boxes.
#pragma once

#include <windows.h>

// The module instance, set once by WinMain; dialog templates are loaded from it.
extern HINSTANCE appInstance;

// Message boxes carry no icon and are owned by the main window.
void ShowErrorMessage(HWND owner, const char* text);   // caption "Error"
void ShowNoticeMessage(HWND owner, const char* text);  // caption "Notice"
bool AskConfirmation(HWND owner, const char* text);    // caption "Confirmation", Yes/No; true for Yes
// printf-style text, cut at 4095 characters, with the caption and buttons given.
int ShowFormattedMessage(HWND owner, const char* format, const char* caption, UINT type, ...);

// True when `byte` begins a double-byte character in the ANSI code page.
bool IsAnsiLeadByte(unsigned char byte);

// Reads at most bufferSize - 1 bytes, ending after a whole character of the ANSI code page, and
// always terminates the buffer; the bytes after the text are cleared.
void ReadControlText(HWND control, char* buffer, int bufferSize);
void SetControlText(HWND control, const char* text);

bool IsBoxTicked(HWND box);
void SetBoxTicked(HWND box, bool ticked);
