// The six dice rows of the main window: start values, reading and showing a row, Roll, the
// quick pick of die sizes and Copy. The controls are the only store of a row's values.
#pragma once

#include <windows.h>

#include <cstddef>

#include "ui/main_window_state.h"
#include "dice/row_setting.h"

constexpr std::size_t kRollNumberChars = 255;      // number characters read for a roll
constexpr std::size_t kSnapshotNumberChars = 14;   // number characters taken into a configuration

void InitRows(MainWindowState* state);
RowSetting ReadRow(const MainWindowState* state, int row, std::size_t maxChars);  // row 0..5
void WriteRow(MainWindowState* state, int row, const RowSetting& setting);
void OnRoll(MainWindowState* state);

HMENU BuildSidesMenu();
// The text a quick-pick command puts into the Sides field, or null for any other command.
const char* SidesPickText(WORD commandId);
void ShowSidesMenu(HWND hwnd, MainWindowState* state, HWND sidesEdit);
void ApplySidesPick(MainWindowState* state, const char* text);

void CopyResultsToClipboard(HWND resultsEdit);
