/*
 * Carries the dice rows between the window's controls and RowSetting values, and serves the
 * commands that work on them. A roll reads every row through ReadRow, hands them all to
 * RollAllRows and shows the texts that come back. The size menu works in two steps joined by
 * sidesMenuTarget: ShowSidesMenu records the Sides field, and ApplySidesPick fills it once a
 * choice arrives. One table supplies both the menu items and the texts their commands stand for.
 */
#include "dice/dice_rows.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "text/number_text.h"
#include "dice/roll_engine.h"
#include "text/text_field.h"
#include "res/resource.h"
#include "ui/platform.h"

namespace {

struct SidesPick {
    WORD id;
    const char* text;
};

constexpr SidesPick kSidesPicks[] = {
    {IDM_SIDES_4, "4"},   {IDM_SIDES_6, "6"},   {IDM_SIDES_8, "8"},     {IDM_SIDES_10, "10"},
    {IDM_SIDES_12, "12"}, {IDM_SIDES_20, "20"}, {IDM_SIDES_100, "100"},
};

struct SpinSetting {
    int minimum, maximum, start;
};
// These limits bind the arrows; ReadNumber parses the field's text without applying them. Each
// start equals the text InitRows puts into the field.
constexpr SpinSetting kCountSpin = {1, 999, 1};
constexpr SpinSetting kSidesSpin = {2, 999, 6};
constexpr SpinSetting kModifierSpin = {-999, 999, 0};

// The buddy goes first: until it is set the up-down holds the buddy UDS_AUTOBUDDY picked
// (the control before it in the template), and a position set then lands in that control.
void SetUpSpin(HWND spin, HWND buddy, const SpinSetting& setting) {
    // The low word holds the upper limit and the high word the lower one. Both are read as signed
    // 16-bit values, so -999 travels as 0xFC19 and arrives as -999.
    SendMessageA(spin, UDM_SETRANGE, 0, MAKELPARAM(setting.maximum, setting.minimum));
    SendMessageA(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
    SendMessageA(spin, UDM_SETPOS, 0, MAKELPARAM(setting.start, 0));
}

std::int32_t ReadNumber(HWND edit, std::size_t maxChars) {
    char text[kRollNumberChars + 1];
    // Keeps the size passed below, maxChars + 1 with the NUL, within the array: at most 256 bytes.
    if (maxChars > kRollNumberChars) maxChars = kRollNumberChars;
    ReadControlText(edit, text, static_cast<int>(maxChars + 1));
    return ParseRowNumber(text, maxChars);
}

void ShowNumber(HWND edit, std::int32_t value) {
    // The longest 32-bit value, -2147483648, takes 11 characters and the NUL, so no number is cut
    // short.
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    SetControlText(edit, text);
}

}  // namespace

void InitRows(MainWindowState* state) {
    for (int r = 0; r < kRowCount; ++r) {
        SetBoxTicked(state->addChecks[r], true);
        SetControlText(state->countEdits[r], "1");
        SetControlText(state->sidesEdits[r], "6");
        SetControlText(state->modifierEdits[r], "0");
        SetControlText(state->resultsEdits[r], "");
        SetUpSpin(state->countSpins[r], state->countEdits[r], kCountSpin);
        SetUpSpin(state->sidesSpins[r], state->sidesEdits[r], kSidesSpin);
        SetUpSpin(state->modifierSpins[r], state->modifierEdits[r], kModifierSpin);
    }
    // Only row 0 is ticked for rolling; the Roll boxes of the other rows are left as they are.
    SetBoxTicked(state->rollChecks[0], true);
}

RowSetting ReadRow(const MainWindowState* state, int row, std::size_t maxChars) {
    RowSetting setting{};  // zero-filled, so no stale bytes follow the label's NUL
    ReadControlText(state->labelEdits[row], setting.label, kLabelMaxChars + 1);
    setting.rollEnabled = IsBoxTicked(state->rollChecks[row]) ? 1 : 0;
    setting.addTogether = IsBoxTicked(state->addChecks[row]) ? 1 : 0;
    setting.count = ReadNumber(state->countEdits[row], maxChars);
    setting.sides = ReadNumber(state->sidesEdits[row], maxChars);
    setting.modifier = ReadNumber(state->modifierEdits[row], maxChars);
    return setting;
}

void WriteRow(MainWindowState* state, int row, const RowSetting& setting) {
    SetControlText(state->labelEdits[row], ReadTextField(setting.label).text);
    SetBoxTicked(state->rollChecks[row], setting.rollEnabled != 0);
    SetBoxTicked(state->addChecks[row], setting.addTogether != 0);
    ShowNumber(state->countEdits[row], setting.count);
    ShowNumber(state->sidesEdits[row], setting.sides);
    ShowNumber(state->modifierEdits[row], setting.modifier);
    // The old results came from the values just replaced, so they go.
    SetControlText(state->resultsEdits[row], "");
}

void OnRoll(MainWindowState* state) {
    RowSetting rows[kRowCount];
    for (int r = 0; r < kRowCount; ++r) rows[r] = ReadRow(state, r, kRollNumberChars);
    ResultsTexts results = {};
    RollAllRows(rows, results);
    for (int r = 0; r < kRowCount; ++r) {
        // A row left out of the roll keeps whatever its Results field showed before.
        if (rows[r].rollEnabled) SetControlText(state->resultsEdits[r], results[r]);
    }
}

HMENU BuildSidesMenu() {
    HMENU menu = CreatePopupMenu();
    if (!menu) return nullptr;
    for (const SidesPick& pick : kSidesPicks) {
        MENUITEMINFOA info = {};
        // The size of the structure without hbmpItem, which every menu version understands.
        info.cbSize = offsetof(MENUITEMINFOA, hbmpItem);
        info.fMask = MIIM_ID | MIIM_TYPE;
        info.fType = MFT_STRING;
        info.wID = pick.id;
        info.dwTypeData = const_cast<char*>(pick.text);
        // Inserting before an ID the menu does not hold yet appends, so the order is the table's.
        InsertMenuItemA(menu, pick.id, FALSE, &info);
    }
    return menu;
}

const char* SidesPickText(WORD commandId) {
    for (const SidesPick& pick : kSidesPicks) {
        if (pick.id == commandId) return pick.text;
    }
    return nullptr;
}

void ShowSidesMenu(HWND hwnd, MainWindowState* state, HWND sidesEdit) {
    POINT cursor = {};
    GetCursorPos(&cursor);
    // Set before the menu opens, because the choice reaches hwnd as a WM_COMMAND that carries the
    // item's ID but not the field it is meant for.
    state->sidesMenuTarget = sidesEdit;
    TrackPopupMenu(state->sidesMenu, TPM_LEFTBUTTON, cursor.x, cursor.y, 0, hwnd, nullptr);
}

void ApplySidesPick(MainWindowState* state, const char* text) {
    if (!state->sidesMenuTarget) return;
    SetControlText(state->sidesMenuTarget, text);
    // A further pick command then changes nothing until ShowSidesMenu names a field again.
    state->sidesMenuTarget = nullptr;
}

void CopyResultsToClipboard(HWND resultsEdit) {
    char text[kResultsTextSize];
    ReadControlText(resultsEdit, text, sizeof text);
    const std::size_t size = std::strlen(text) + 1;

    // The block is filled before the clipboard is opened, so a failed allocation leaves the
    // present contents alone. The size counts the NUL, which marks the end of CF_TEXT data.
    HGLOBAL block = GlobalAlloc(GMEM_DDESHARE, size);
    if (!block) return;
    void* bytes = GlobalLock(block);
    if (!bytes) {
        GlobalFree(block);
        return;
    }
    std::memcpy(bytes, text, size);
    GlobalUnlock(block);

    // The clipboard owns the block only once SetClipboardData accepts it.
    if (!OpenClipboard(resultsEdit)) {
        GlobalFree(block);
        return;
    }
    // When EmptyClipboard fails, SetClipboardData is not called; after either failure the block is
    // still ours to free.
    if (!EmptyClipboard() || !SetClipboardData(CF_TEXT, block)) GlobalFree(block);
    CloseClipboard();
}
