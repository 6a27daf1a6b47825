// The main window: a modeless dialog made from IDD_MAIN.
#pragma once

#include <windows.h>

#include "ui/main_window_state.h"

INT_PTR CALLBACK MainDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
bool InitMainWindow(HWND hwnd);
void ReleaseMainWindow(HWND hwnd);
void OnMainCommand(HWND hwnd, WPARAM wParam, LPARAM lParam);
