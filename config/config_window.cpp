#include "config/config_window.h"

#include <commctrl.h>

#include <cstring>

#include "config/config_combo_fill.h"
#include "config/config_list.h"
#include "dice/dice_rows.h"
#include "text/text_field.h"
#include "res/resource.h"
#include "ui/platform.h"

namespace {

constexpr const char* kNoMemoryText = "There is not enough memory to change the configuration list.";

HWND ConfigCombo(HWND hwnd) { return GetDlgItem(hwnd, IDC_CONFIG_COMBO); }

// A name as the list box shows it can be longer than its field: a double-byte code page shows a
// name's incomplete last character as a two-byte stand-in.
using ComboText = FieldText<2 * kNameFieldSize>;

// Text of a list-box item, or the empty text when there is no such item or it would not fit.
ComboText ComboItemText(HWND combo, LRESULT index) {
    ComboText item{};
    const LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR || length > 2 * kNameFieldSize) return item;
    if (SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item.text)) == CB_ERR) {
        item.text[0] = '\0';
    }
    return item;
}

const ConfigRecord* SelectedRecord(HWND combo, const MainWindowState* state) {
    const LRESULT selection = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (selection == CB_ERR) return nullptr;
    const auto* record = reinterpret_cast<const ConfigRecord*>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(selection), 0));
    // Only references into the current array are followed.
    return IndexOfConfigRecord(state->configs, state->configCount, record) >= 0 ? record : nullptr;
}

}  // namespace

void KeepConfigComboDropHeight(HWND hwnd) {
    HWND combo = ConfigCombo(hwnd);
    RECT height = {0, 0, 0, CONFIG_COMBO_DROPPED_HEIGHT};
    MapDialogRect(hwnd, &height);
    RECT field = {};
    GetWindowRect(combo, &field);
    const LRESULT itemHeight = SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0);
    if (itemHeight <= 0) return;
    // What the template gives below the field, less the list's border above and below.
    const LONG items = (height.bottom - (field.bottom - field.top) - 2) / static_cast<LONG>(itemHeight);
    SendMessageA(combo, CB_SETMINVISIBLE, static_cast<WPARAM>(items > 1 ? items : 1), 0);
}

bool AppendConfig(HWND hwnd, MainWindowState* state, const ConfigRecord& record) {
    if (!AppendConfigRecord(state->configs, state->configCount, record)) {
        ShowErrorMessage(hwnd, kNoMemoryText);
        return false;
    }
    return true;
}

void RefillConfigCombo(HWND hwnd, const MainWindowState* state, const char* nameToSelect) {
    HWND combo = ConfigCombo(hwnd);
    SendMessageA(combo, WM_SETREDRAW, FALSE, 0);
    // The first record of exactly this name: after a load the file's first record, after Add the
    // new one. Its own item is selected, as another name can begin with the same text, or compare
    // equal to it, and stand before it.
    std::int32_t named = -1;
    for (std::int32_t i = 0; i < state->configCount && named < 0; ++i) {
        if (std::strcmp(ReadTextField(state->configs[i].name).text, nameToSelect) == 0) named = i;
    }
    const std::int32_t namedItem = FillConfigCombo(combo, state->configs, state->configCount, named);
    if (namedItem >= 0) {
        SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(namedItem), 0);
    } else if (nameToSelect[0] == '\0') {
        // An empty name begins every text, so it selects the first item, which Wine's list box
        // would otherwise leave unselected.
        if (SendMessageA(combo, CB_GETCOUNT, 0, 0) > 0) SendMessageA(combo, CB_SETCURSEL, 0, 0);
    } else {
        // The first item whose text begins with the name, ignoring case.
        SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(nameToSelect));
    }
    SendMessageA(combo, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(combo, nullptr, FALSE);
}

void AddConfig(HWND hwnd, MainWindowState* state) {
    ConfigRecord record{};  // zero-filled, so no stale memory reaches a saved file
    if (DialogBoxParamA(appInstance, MAKEINTRESOURCEA(IDD_ADD_CONFIG), hwnd, AddConfigDialogProc,
                        reinterpret_cast<LPARAM>(record.name)) != 0) {
        return;  // cancelled, or the dialog could not open
    }
    // A dialog whose owner was destroyed also ends with 0.
    if (!MainWindowStands(hwnd)) return;
    if (FindConfigByName(state->configs, state->configCount, record.name, IsAnsiLeadByte) >= 0) {
        ShowErrorMessage(hwnd, "That name already exists.");
        return;
    }
    for (int r = 0; r < kRowCount; ++r) record.rows[r] = ReadRow(state, r, kSnapshotNumberChars);
    if (!AppendConfig(hwnd, state, record)) return;
    RefillConfigCombo(hwnd, state, record.name);
}

INT_PTR CALLBACK AddConfigDialogProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dlg, GWLP_USERDATA, lParam);
        SetFocus(GetDlgItem(dlg, IDC_CONFIG_NAME));
        return FALSE;  // the focus is set
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            auto* name = reinterpret_cast<char*>(GetWindowLongPtrA(dlg, GWLP_USERDATA));
            ReadControlText(GetDlgItem(dlg, IDC_CONFIG_NAME), name, kNameMaxChars + 1);
            EndDialog(dlg, 0);
        } else if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dlg, 1);
        }
        return TRUE;
    case WM_CLOSE:
    case WM_DESTROY:
        EndDialog(dlg, 1);
        return TRUE;
    default:
        return FALSE;
    }
}

void DeleteSelectedConfig(HWND hwnd, MainWindowState* state) {
    HWND combo = ConfigCombo(hwnd);
    const LRESULT selection = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    const auto* selected = reinterpret_cast<const ConfigRecord*>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(selection), 0));

    const LRESULT itemCount = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    const std::int32_t neighbour = NeighbourAfterDelete(static_cast<std::int32_t>(selection), static_cast<std::int32_t>(itemCount));
    ComboText neighbourName{};
    if (neighbour >= 0) neighbourName = ComboItemText(combo, neighbour);

    if (state->configCount <= 0) return;
    const std::int32_t asked = IndexOfConfigRecord(state->configs, state->configCount, selected);
    if (asked < 0) return;  // nothing selected: nothing to ask
    // What the user is asked about, kept by value: the answer applies to this record only.
    const ConfigRecord confirmed = state->configs[asked];
    if (!AskConfirmation(hwnd, "Are you sure you want to delete this configuration?")) return;
    if (!MainWindowStands(hwnd)) return;
    const std::int32_t index = FindSameConfigRecord(state->configs, state->configCount, asked, confirmed);
    if (index < 0) return;
    if (!RemoveConfigRecord(state->configs, state->configCount, index)) {
        ShowErrorMessage(hwnd, kNoMemoryText);
        return;
    }
    RefillConfigCombo(hwnd, state, neighbourName.text);
    ApplySelectedConfig(hwnd, state);
}

void ApplySelectedConfig(HWND hwnd, MainWindowState* state) {
    const ConfigRecord* record = SelectedRecord(ConfigCombo(hwnd), state);
    if (!record) return;
    for (int r = 0; r < kRowCount; ++r) WriteRow(state, r, record->rows[r]);
}

void ClearConfigs(HWND hwnd, MainWindowState* state) {
    if (state->configCount <= 0) return;
    ClearConfigRecords(state->configs, state->configCount);
    EmptyConfigCombo(ConfigCombo(hwnd));
}
