// Finding the windows of the program under test: its dialogs, popup menus and other top-level
// windows, by process, window class and caption. A Find function looks once and gives null when
// there is no such window; a WaitFor function polls (see wait.h).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/window/wait.h"

std::string ClassNameOf(HWND window);
// The caption of a top-level window. For another process's window this is the text the system
// keeps for it, so no message is sent and a busy program cannot stall the caller.
std::string CaptionOf(HWND window);
// The top-level windows of the process in z-order, the hidden ones too when `hiddenToo`.
std::vector<HWND> TopLevelWindows(DWORD processId, bool hiddenToo);
// Number of visible top-level windows of the process (the main window included).
int CountTopLevelWindows(DWORD processId);
// A visible top-level window of the process with this window class, or null.
HWND FindTopLevelWindow(DWORD processId, const char* className);

// The visible top-level dialog window (class "#32770") of the process with this caption.
HWND FindDialog(DWORD processId, const char* caption);
[[nodiscard]] ::testing::AssertionResult WaitForDialog(DWORD processId, const char* caption, HWND* dialog = nullptr,
                                                       DWORD timeoutMs = kDefaultWaitMs);
// Waits until no dialog with this caption is left.
[[nodiscard]] ::testing::AssertionResult WaitForDialogGone(DWORD processId, const char* caption,
                                                           DWORD timeoutMs = kDefaultWaitMs);
// The dialogs (class "#32770") of the process other than `mainWindow`, shown or not yet shown:
// a modal box is created hidden and shown only once its loop first runs idle.
std::vector<HWND> OpenDialogs(DWORD processId, HWND mainWindow);
// Fails the test once for every window OpenDialogs finds, naming it.
void ExpectNoOpenDialog(DWORD processId, HWND mainWindow);
// Waits until every dialog OpenDialogs finds has closed and the program has finished what
// followed.
[[nodiscard]] ::testing::AssertionResult WaitForDialogsClosed(DWORD processId, HWND mainWindow,
                                                              DWORD timeoutMs = kDefaultWaitMs);
// Lets every command posted so far finish (or reach a modal window), then checks that the main
// window is the only window left: no message box and no dialog, not even one whose loop has not
// shown it yet.
[[nodiscard]] ::testing::AssertionResult OnlyMainWindowLeft(DWORD processId, HWND mainWindow);

// The open popup menu (class "#32768") of the process, or null.
HWND FindMenuPopup(DWORD processId);
[[nodiscard]] ::testing::AssertionResult WaitForMenuPopup(DWORD processId, HWND* popup = nullptr,
                                                          DWORD timeoutMs = kDefaultWaitMs);
[[nodiscard]] ::testing::AssertionResult WaitForMenuPopupGone(DWORD processId, DWORD timeoutMs = kDefaultWaitMs);
