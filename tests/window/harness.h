// Drives a running vornak.exe from another Win32 process, by the messages a user's clicks and
// keys produce. Every wait is a bounded poll that reports what it waited for.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

constexpr DWORD kDefaultWaitMs = 10000;

// Polls `condition` until it holds or `timeoutMs` passes; true when it held.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = kDefaultWaitMs);

struct VornakProcess {
    PROCESS_INFORMATION info{};
    HWND mainWindow = nullptr;
};

// Starts vornak.exe from the test program's folder and waits for its main window and its
// message loop. On failure returns false with the reason in *error. Every process started here
// is in a job that ends it, at the latest, when this program ends.
bool StartVornak(VornakProcess& process, std::string* error);
// Terminates the process if it still runs, waits for it to end and closes its handles.
void StopVornak(VornakProcess& process);
// Waits for the process to end by itself; false on time-out.
bool WaitForExit(VornakProcess& process, DWORD* exitCode, DWORD timeoutMs = kDefaultWaitMs);

// The visible top-level dialog window (class "#32770") of the process with this caption.
HWND FindDialog(DWORD processId, const char* caption);
HWND WaitForDialog(DWORD processId, const char* caption, DWORD timeoutMs = kDefaultWaitMs);
// Waits until no dialog with this caption is left.
bool WaitForDialogGone(DWORD processId, const char* caption, DWORD timeoutMs = kDefaultWaitMs);
// The dialogs (class "#32770") of the process other than `mainWindow`, shown or not yet shown:
// a modal box is created hidden and shown only once its loop first runs idle.
std::vector<HWND> OpenDialogs(DWORD processId, HWND mainWindow);
// Fails the test once for every window OpenDialogs finds, naming it.
void ExpectNoOpenDialog(DWORD processId, HWND mainWindow);
// Number of visible top-level windows of the process (the main window included).
int CountTopLevelWindows(DWORD processId);

std::string ReadText(HWND window);                 // WM_GETTEXT
void SetText(HWND control, const std::string& text);  // WM_SETTEXT
bool IsChecked(HWND box);                          // BM_GETCHECK == BST_CHECKED
void SetChecked(HWND box, bool checked);           // BM_SETCHECK

struct MessageBoxSeen {
    std::string caption;
    std::string text;
    HWND owner = nullptr;
    bool hasOk = false, hasYes = false, hasNo = false, hasCancel = false;
};
// Waits for a message box of the process (any caption), reads it and presses `buttonId`.
// Fails the current test (ADD_FAILURE) and returns an empty record when none comes.
MessageBoxSeen AnswerMessageBox(DWORD processId, int buttonId, DWORD timeoutMs = kDefaultWaitMs);

// Posts what a click on a push button or check box produces (BM_CLICK: the button takes the
// focus, an auto check box toggles, BN_CLICKED goes to the dialog), and what choosing a menu
// item produces (WM_COMMAND with the item's ID). Posted, so a modal window it opens blocks
// nothing here.
void PostButtonClick(HWND dialog, int controlId);
void PostMenuCommand(HWND mainWindow, int commandId);
// Posts WM_KEYDOWN and WM_KEYUP for a virtual key to a control. They pass the program's
// IsDialogMessage like typed keys; an open popup menu takes them from any window of the thread.
void PostKey(HWND target, UINT virtualKey);

// Waits until vornak.exe has handled every message posted to it before this call, or until one
// of them has opened a modal window whose loop runs (the window may not be shown yet).
::testing::AssertionResult WaitForPostedWork(HWND mainWindow, DWORD timeoutMs = kDefaultWaitMs);

// Clipboard as a CF_TEXT reader sees it; *present is false when there is no text.
std::string ReadClipboardText(bool* present = nullptr);
void SetClipboardText(const std::string& text);

// Combo box items, read across processes (CB_GETLBTEXT through SendMessageW).
int ComboCount(HWND combo);
std::string ComboItemText(HWND combo, int index);
int ComboSelection(HWND combo);
// Selects item `index` as the user's pick does: CB_SETCURSEL, then CBN_SELCHANGE to the owner.
void PickComboItem(HWND mainWindow, HWND combo, int index);

// The file-name field of a common file dialog, or null.
HWND FileNameField(HWND fileDialog);
// Waits for the common file dialog with this title, types `path` into its file-name field and
// presses OK (or Cancel when path is null). False when no such dialog came.
bool AnswerFileDialog(DWORD processId, const char* title, const char* path, DWORD timeoutMs = kDefaultWaitMs);

// A fresh, empty folder for this test (Windows path, with a trailing backslash).
std::string MakeTempFolder(const char* name);

// Saves a picture of the window, its frame included, as a PNG file (folders are created).
// The picture is read from the screen once the window has no pending repaint; a picture of one
// colour only (nothing drawn there) fails the test.
bool SaveWindowPng(HWND window, const std::string& path);

// --- Further helpers -------------------------------------------------------------------------

// The folder of this test program (vornak.exe is built beside it), with a trailing backslash.
std::string TestProgramFolder();

std::string ClassNameOf(HWND window);
// The window's rectangle in the client coordinates of `dialog`.
RECT RectInClient(HWND window, HWND dialog);
// Dialog units to pixels for a dialog with this font, each field on its own as MapDialogRect
// does: pass a control's template x, y, cx, cy to get its pixel x, y, cx, cy. MapDialogRect
// refuses another process's dialog, so this asks the dialog manager of an invisible twin dialog
// with the same font in this process.
RECT DialogUnitsToPixels(const RECT& dialogUnits, const char* fontFace, int pointSize);

// The GUI state of the thread of `anyWindowOfProgram` (focus, active window, menu mode).
// All zero when it cannot be read.
GUITHREADINFO GuiThreadInfoOf(HWND anyWindowOfProgram);
// The window that has the keyboard focus in that thread, or null.
HWND FocusedWindow(HWND anyWindowOfProgram);
// Posts what Alt+key produces (WM_SYSKEYDOWN/WM_SYSKEYUP with the Alt flag), e.g. Alt+F or
// Alt+Space for the system menu.
void PostAltKey(HWND target, UINT virtualKey);

// A visible top-level window of the process with this window class, or null.
HWND FindTopLevelWindow(DWORD processId, const char* className);
// The open popup menu (class "#32768") of the process, or null.
HWND FindMenuPopup(DWORD processId);
HWND WaitForMenuPopup(DWORD processId, DWORD timeoutMs = kDefaultWaitMs);
bool WaitForMenuPopupGone(DWORD processId, DWORD timeoutMs = kDefaultWaitMs);

// A message box of the process (a dialog with the message text static 0xFFFF that is none of
// the program's own dialogs), or null.
HWND FindMessageBox(DWORD processId);

// One vornak.exe per test, ended in TearDown.
class VornakTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    HWND Main() const { return process_.mainWindow; }
    HWND Control(int id) const { return GetDlgItem(process_.mainWindow, id); }
    DWORD Pid() const { return process_.info.dwProcessId; }
    VornakProcess process_;
};
