// Keys as a user types them, and where the keyboard focus is in the program.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

// Posts WM_KEYDOWN and WM_KEYUP for a virtual key to a control. They pass the program's
// IsDialogMessage like typed keys; an open popup menu takes them from any window of the thread.
void PostKey(HWND target, UINT virtualKey);
// Posts what Alt+key produces (WM_SYSKEYDOWN/WM_SYSKEYUP with the Alt flag), e.g. Alt+F or
// Alt+Space for the system menu.
void PostAltKey(HWND target, UINT virtualKey);

// The GUI state of the thread of `anyWindowOfProgram` (focus, active window, menu mode).
// All zero when it cannot be read.
GUITHREADINFO GuiThreadInfoOf(HWND anyWindowOfProgram);
// The window that has the keyboard focus in that thread, or null.
HWND FocusedWindow(HWND anyWindowOfProgram);
// The control of the main window that holds the focus (an edit inside a control counts as it),
// by its ID; 0 when none does.
int FocusedControlId(HWND mainWindow);
// Gives the focus to a control the way the dialog manager moves it, and waits until it has it.
[[nodiscard]] ::testing::AssertionResult FocusControl(HWND mainWindow, int id);
// Presses Tab where the focus is and waits for the focus to move; *reached is the control it
// moved to.
[[nodiscard]] ::testing::AssertionResult PressTab(HWND mainWindow, int* reached);
