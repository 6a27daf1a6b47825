// The main window's state record, hung on the window's user-data slot. It lies beneath all the
// window code, so that the dice rows, the configuration list and the main window itself share it
// without the lower rooms including the top one.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <cstdint>

#include "config/config_record.h"
#include "dice/row_setting.h"

// Control tables are indexed by row, 0 for row 1.
struct MainWindowState {
    HWND labelEdits[kRowCount];
    HWND rollChecks[kRowCount];
    HWND addChecks[kRowCount];
    HWND countEdits[kRowCount];
    HWND countSpins[kRowCount];
    HWND sidesEdits[kRowCount];
    HWND sidesSpins[kRowCount];
    HWND sidesPickButtons[kRowCount];
    HWND modifierEdits[kRowCount];
    HWND modifierSpins[kRowCount];
    HWND resultsEdits[kRowCount];
    HWND copyButtons[kRowCount];
    HMENU sidesMenu;
    HWND sidesMenuTarget;  // Sides edit the next quick pick fills, or null
    // The Load and Save dialogs' shared block. Its lpstrFile (a heap buffer of
    // kFileNameBufferSize) is the name the next Load or Save dialog offers, not the file last
    // loaded or saved. Written back by every Load or Save dialog as it closes, a cancelled one
    // too, and by every load of a path (from the dialog, the command line or a drop) before the
    // file is read, so a refused load writes it too.
    OPENFILENAMEA fileDialog;
    std::int32_t configCount;
    ConfigRecord* configs;
    // Set while a command of the configuration list waits on a dialog or question, so that a
    // list command posted meanwhile cannot change the list under it.
    bool listCommandRunning;
};

// The size of fileDialog's name buffer: MAX_PATH, the longest path the narrow file calls take.
constexpr int kFileNameBufferSize = MAX_PATH;

// The record attached to the main window, or null before it is attached and after release.
MainWindowState* GetMainWindowState(HWND hwnd);
// Whether the main window and its record still stand. A command that waited on a modal dialog
// or message box asks this before it goes on: the window may have been closed meanwhile (a
// posted WM_CLOSE, the end of the session), which frees the record.
bool MainWindowStands(HWND hwnd);
