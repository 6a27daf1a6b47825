// Reading, setting and clicking the controls of another process's window. Every message that
// waits for an answer goes through SendTimed, so a hung program fails the test instead of
// stalling it. Readers return what they read; a live window that does not answer fails the
// test where it is read (a reader has no result to carry the failure in).
#pragma once

#include <windows.h>

#include <string>

#include <gtest/gtest.h>

// A send to the program that takes longer than this means it hangs.
constexpr UINT kSendTimeoutMs = 5000;

// Sends `message` and waits at most kSendTimeoutMs for the answer, which goes to *result when
// given. Fails when there is no such window or the program does not answer in time.
[[nodiscard]] ::testing::AssertionResult SendTimed(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                                   LRESULT* result = nullptr);

std::string ReadText(HWND window);                    // WM_GETTEXT
void SetText(HWND control, const std::string& text);  // WM_SETTEXT
bool IsChecked(HWND box);                             // BM_GETCHECK == BST_CHECKED
void SetChecked(HWND box, bool checked);              // BM_SETCHECK

// Combo box items, read across processes (CB_GETLBTEXT sent as UTF-16: an ANSI send comes back
// as UTF-16 under Wine all the same).
int ComboCount(HWND combo);
std::string ComboItemText(HWND combo, int index);
int ComboSelection(HWND combo);
// Selects item `index` as the user's pick does: CB_SETCURSEL, then CBN_SELCHANGE to the owner.
void PickComboItem(HWND mainWindow, HWND combo, int index);

// Posts what a click on a push button or check box produces (BM_CLICK: the button takes the
// focus, an auto check box toggles, BN_CLICKED goes to the dialog), and what choosing a menu
// item produces (WM_COMMAND with the item's ID). Posted, so a modal window it opens blocks
// nothing here.
void PostButtonClick(HWND dialog, int controlId);
void PostMenuCommand(HWND mainWindow, int commandId);

// The window's rectangle in the client coordinates of `dialog`.
RECT RectInClient(HWND window, HWND dialog);
// Dialog units to pixels for a dialog with this font, each field on its own as MapDialogRect
// does: pass a control's template x, y, cx, cy to get its pixel x, y, cx, cy. MapDialogRect
// refuses another process's dialog, so this asks the dialog manager of an invisible twin dialog
// with the same font in this process.
RECT DialogUnitsToPixels(const RECT& dialogUnits, const char* fontFace, int pointSize);
