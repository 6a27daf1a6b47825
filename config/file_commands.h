// The File menu's Save and Load commands: the file dialogs, the save and load through the codec,
// and their messages; and the load of a file that the shell hands over.
#pragma once

#include <windows.h>

#include "ui/ansi_path.h"
#include "ui/main_window_state.h"

// Fills the file dialog block shared by Load and Save; false when its name buffer cannot be had.
bool InitFileDialog(HWND hwnd, MainWindowState* state);
void SaveConfigFile(HWND hwnd, MainWindowState* state);
// File > Load: the Open dialog, then the file it gives as below.
void LoadConfigFile(HWND hwnd, MainWindowState* state);
// Loads the file at `path` into the list: its checks and messages, then the list, the list box
// and the rows; the next Load or Save dialog starts at the file. `path` fits the shared name.
void LoadConfigFromPath(HWND hwnd, MainWindowState* state, const char* path);
// The same for a file the shell hands over in UTF-16 (the command line, a drop): named in the
// ANSI code page exactly or by its short name, else reported as a file that cannot be opened.
void LoadConfigFromShell(HWND hwnd, MainWindowState* state, const ShellPath& shellPath);
