/*
 * Opens a modal box over its owner and returns once dismissed.
 */
#pragma once

#include <windows.h>

void ShowAboutBox(HWND owner);
INT_PTR CALLBACK AboutDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
