// Saving the configuration list to a ".dcf" file and loading it back.
#pragma once

#include <windows.h>

#include "ui/main_window_state.h"

// Fills the file dialog block shared by Load and Save; false when its name buffer cannot be had.
bool InitFileDialog(HWND hwnd, MainWindowState* state);
void SaveConfigFile(HWND hwnd, MainWindowState* state);
void LoadConfigFile(HWND hwnd, MainWindowState* state);
// printf-style text, at most 4095 characters, in a message box.
int ShowFormattedMessage(HWND owner, const char* format, const char* caption, UINT type, ...);
