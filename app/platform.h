// The few platform operations the handlers share: message boxes with the program's captions,
// bounded reads of control text, and check boxes.
#pragma once

#include <windows.h>

// Message boxes carry no icon and are owned by the main window.
void ShowErrorMessage(HWND owner, const char* text);   // caption "Error"
void ShowNoticeMessage(HWND owner, const char* text);  // caption "Notice"
bool AskConfirmation(HWND owner, const char* text);    // caption "Confirmation", Yes/No; true for Yes

// Reads at most bufferSize - 1 characters and always terminates the buffer.
void ReadControlText(HWND control, char* buffer, int bufferSize);
void SetControlText(HWND control, const char* text);

bool IsBoxTicked(HWND box);
void SetBoxTicked(HWND box, bool ticked);
