// The configuration list as the main window shows it: the "Configuration:" list box, the Add
// dialog, Delete, picking a configuration and emptying the list.
#pragma once

#include <windows.h>

#include "ui/main_window_state.h"
#include "config/config_record.h"

// Version 6 of the common controls drops the list box by a number of items (30 unless told)
// instead of the template's height: this tells it the number that height holds. Version 5 takes
// the height from the template and ignores the message.
void KeepConfigComboDropHeight(HWND hwnd);
// False (after telling the user) when there was no memory for the new array.
bool AppendConfig(HWND hwnd, MainWindowState* state, const ConfigRecord& record);
void RefillConfigCombo(HWND hwnd, const MainWindowState* state, const char* nameToSelect);
void AddConfig(HWND hwnd, MainWindowState* state);
INT_PTR CALLBACK AddConfigDialogProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam);
void DeleteSelectedConfig(HWND hwnd, MainWindowState* state);
void ApplySelectedConfig(HWND hwnd, MainWindowState* state);
void ClearConfigs(HWND hwnd, MainWindowState* state);
