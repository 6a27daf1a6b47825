/*
 * Moves the dice rows between the main window's controls and plain RowView values, using
 * kRowControlIds in both directions. Expected rows come from RowsOf and WithResults, shown ones
 * from ReadRowsView, and both can be compared as text through DescribeRows or field by field
 * through RowDifferences. Numbers stay the text that the control holds, so "06" and "6" differ.
 * Rows are indexed from 0 but named from 1 in the texts.
 */
#include "tests/window/window_view.h"

#include "text/text_field.h"
#include "res/resource.h"
#include "tests/window/harness.h"

namespace {

std::string Bool01(bool value) { return value ? "1" : "0"; }

HWND ConfigCombo(HWND mainWindow) { return GetDlgItem(mainWindow, IDC_CONFIG_COMBO); }

}  // namespace

// Keep one entry for each of the kRowFields: a missing one would still compile and leave its field
// out of every comparison.
std::array<RowField, kRowFields> FieldsOf(const RowView& row) {
    return {{{"Label", row.label},
             {"Roll box", Bool01(row.roll)},
             {"Add box", Bool01(row.add)},
             {"Count", row.count},
             {"Sides", row.sides},
             {"Modifier", row.modifier},
             {"Results", row.results}}};
}

// The row is an index from 0 to kRows - 1 and is not checked.
RowView ReadRowView(HWND mainWindow, int row) {
    const RowControlIds& ids = kRowControlIds[row];
    RowView view;
    view.label = ReadText(GetDlgItem(mainWindow, ids.label));
    view.roll = IsChecked(GetDlgItem(mainWindow, ids.rollCheck));
    view.add = IsChecked(GetDlgItem(mainWindow, ids.addCheck));
    view.count = ReadText(GetDlgItem(mainWindow, ids.count));
    view.sides = ReadText(GetDlgItem(mainWindow, ids.sides));
    view.modifier = ReadText(GetDlgItem(mainWindow, ids.modifier));
    view.results = ReadText(GetDlgItem(mainWindow, ids.results));
    return view;
}

RowsView ReadRowsView(HWND mainWindow) {
    RowsView rows;
    for (int r = 0; r < kRows; ++r) rows[r] = ReadRowView(mainWindow, r);
    return rows;
}

RowsView RowsOf(const ConfigRecord& record) {
    RowsView rows;
    for (int r = 0; r < kRowCount; ++r) {
        const RowSetting& setting = record.rows[r];
        // The field's copy is a temporary that lasts until the end of this statement, long enough
        // for the string to take its text.
        rows[r].label = ReadTextField(setting.label).text;
        // Any nonzero flag in the record counts as a set box.
        rows[r].roll = setting.rollEnabled != 0;
        rows[r].add = setting.addTogether != 0;
        rows[r].count = std::to_string(setting.count);
        rows[r].sides = std::to_string(setting.sides);
        rows[r].modifier = std::to_string(setting.modifier);
    }
    return rows;
}

// The rows come in by value, so the caller's own stay as they were. Tag "old" gives the first row
// "old 1".
RowsView WithResults(RowsView rows, const std::string& tag) {
    for (int r = 0; r < kRows; ++r) rows[r].results = tag + " " + std::to_string(r + 1);
    return rows;
}

void ShowRows(HWND mainWindow, const RowsView& rows) {
    for (int r = 0; r < kRows; ++r) {
        const RowControlIds& ids = kRowControlIds[r];
        SetText(GetDlgItem(mainWindow, ids.label), rows[r].label);
        SetChecked(GetDlgItem(mainWindow, ids.rollCheck), rows[r].roll);
        SetChecked(GetDlgItem(mainWindow, ids.addCheck), rows[r].add);
        SetText(GetDlgItem(mainWindow, ids.count), rows[r].count);
        SetText(GetDlgItem(mainWindow, ids.sides), rows[r].sides);
        SetText(GetDlgItem(mainWindow, ids.modifier), rows[r].modifier);
        SetText(GetDlgItem(mainWindow, ids.results), rows[r].results);
    }
}

std::string DescribeRows(const RowsView& rows) {
    std::string out;
    for (int r = 0; r < kRows; ++r) {
        const RowView& row = rows[r];
        // Texts go in as they stand, so a modifier of "-1" reads "+ -1".
        out += "row " + std::to_string(r + 1) + ": label \"" + row.label + "\", roll " + (row.roll ? "on" : "off") +
               ", add " + (row.add ? "on" : "off") + ", " + row.count + " d " + row.sides + " + " + row.modifier +
               ", results \"" + row.results + "\"\n";
    }
    return out;
}

std::string RowDifferences(const RowsView& before, const RowsView& after) {
    std::string out;
    for (int r = 0; r < kRows; ++r) {
        // Both arrays list the fields in the same order, so one index pairs the old text with the
        // new.
        const std::array<RowField, kRowFields> was = FieldsOf(before[r]);
        const std::array<RowField, kRowFields> now = FieldsOf(after[r]);
        for (int f = 0; f < kRowFields; ++f) {
            if (was[f].text != now[f].text) {
                out += "row " + std::to_string(r + 1) + " " + was[f].name + ": \"" + was[f].text + "\" -> \"" +
                       now[f].text + "\"\n";
            }
        }
    }
    return out;
}

Names ConfigNames(HWND mainWindow) {
    Names names;
    const int count = ComboCount(ConfigCombo(mainWindow));
    for (int i = 0; i < count; ++i) names.push_back(ComboItemText(ConfigCombo(mainWindow), i));
    return names;
}

std::string SelectedConfigName(HWND mainWindow) {
    const int selection = ComboSelection(ConfigCombo(mainWindow));
    // Index 0 is a real item; only a negative one means no selection.
    return selection < 0 ? "(nothing selected)" : ComboItemText(ConfigCombo(mainWindow), selection);
}

::testing::AssertionResult WaitForConfigCount(HWND mainWindow, int count, DWORD timeoutMs) {
    HWND combo = ConfigCombo(mainWindow);
    // The count is read afresh at each poll. On a timeout this message replaces WaitUntil's
    // general one, and it reads the count once more, so it may show a later value than the last
    // poll saw.
    if (WaitUntil([&] { return ComboCount(combo) == count; }, timeoutMs)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the list box should hold " << count << " items; it holds "
                                         << ComboCount(combo) << " after " << Seconds(timeoutMs);
}

// These are separate reads, not one snapshot. If the program is still working, the list and the
// rows may belong to different moments, so let posted work finish first, as with
// WaitForPostedWork.
WindowView ReadWindowView(HWND mainWindow) {
    return {ConfigNames(mainWindow), ComboSelection(ConfigCombo(mainWindow)), ReadRowsView(mainWindow)};
}

std::string DescribeView(const WindowView& view) {
    std::string out = "items:";
    // The quotes keep an empty name visible as "".
    for (const std::string& item : view.items) out += " \"" + item + "\"";
    out += "\nselection: " + std::to_string(view.selection) + "\n";
    return out + DescribeRows(view.rows);
}
