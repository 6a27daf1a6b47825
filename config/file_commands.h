// The File menu's Save and Load commands: the file dialogs, the save and load through the codec,
// and their messages.
#pragma once

#include <windows.h>

#include "ui/main_window_state.h"

// Fills the file dialog block shared by Load and Save; false when its name buffer cannot be had.
bool InitFileDialog(HWND hwnd, MainWindowState* state);
void SaveConfigFile(HWND hwnd, MainWindowState* state);
void LoadConfigFile(HWND hwnd, MainWindowState* state);
