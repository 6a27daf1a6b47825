// What the main window shows, read back from its controls and typed into them: the six dice
// rows and the configuration list.
#pragma once

#include <windows.h>

#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "res/row_control_ids.h"
#include "tests/window/wait.h"

constexpr int kRows = static_cast<int>(std::size(kRowControlIds));

// One dice row as its controls show it.
struct RowView {
    std::string label;
    bool roll = false;
    bool add = false;
    std::string count, sides, modifier, results;
};
using RowsView = std::array<RowView, kRows>;

// A row's fields in screen order, each by name and as text (a box as "1" or "0"), for checks
// field by field.
struct RowField {
    const char* name;
    std::string text;
};
constexpr int kRowFields = 7;
std::array<RowField, kRowFields> FieldsOf(const RowView& row);

RowView ReadRowView(HWND mainWindow, int row);
RowsView ReadRowsView(HWND mainWindow);
static_assert(kRows == kRowCount, "a record holds the rows the window shows");

// The rows as picking a stored record shows them: every Results empty.
RowsView RowsOf(const ConfigRecord& record);
// The rows with a Results text in each row, "<tag> <row number>", as a roll would leave one.
RowsView WithResults(RowsView rows, const std::string& tag);

// Types (pastes) every field and sets every box as a user would; Results gets its text as a
// roll leaves it there.
void ShowRows(HWND mainWindow, const RowsView& rows);

// The rows as lines of text, one a row, for comparing and for failure messages.
std::string DescribeRows(const RowsView& rows);
// Every field that differs, as "row 3 Sides: "6" -> "20"" lines; empty when none does.
std::string RowDifferences(const RowsView& before, const RowsView& after);

using Names = std::vector<std::string>;
// The names in the "Configuration:" list, top first.
Names ConfigNames(HWND mainWindow);
// The selected name; "(nothing selected)" when none is (the empty name is a name).
std::string SelectedConfigName(HWND mainWindow);
// Waits until the "Configuration:" list holds `count` items.
[[nodiscard]] ::testing::AssertionResult WaitForConfigCount(HWND mainWindow, int count,
                                                            DWORD timeoutMs = kDefaultWaitMs);

// The list and the rows: everything a refused or cancelled command must leave alone.
struct WindowView {
    Names items;
    int selection = -1;
    RowsView rows;
};
WindowView ReadWindowView(HWND mainWindow);
// The items, the selection and the rows as text, for comparing and for failure messages.
std::string DescribeView(const WindowView& view);
