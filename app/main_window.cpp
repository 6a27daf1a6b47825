#include "app/main_window.h"

#include <cstdlib>
#include <cstring>

#include "app/about_box.h"
#include "app/accessible_names.h"
#include "app/shell_files.h"
#include "config/file_commands.h"
#include "config/config_window.h"
#include "dice/dice_rows.h"
#include "res/resource.h"
#include "res/row_control_ids.h"

namespace {

using CommandHandler = void (*)(HWND hwnd, MainWindowState* state, WORD notification);

void OnQuit(HWND hwnd, MainWindowState*, WORD) { DestroyWindow(hwnd); }
void OnRollCommand(HWND, MainWindowState* state, WORD) { OnRoll(state); }
void OnAbout(HWND hwnd, MainWindowState*, WORD) { ShowAboutBox(hwnd); }
void OnConfigAdd(HWND hwnd, MainWindowState* state, WORD) { AddConfig(hwnd, state); }
void OnConfigDelete(HWND hwnd, MainWindowState* state, WORD) { DeleteSelectedConfig(hwnd, state); }
void OnNewList(HWND hwnd, MainWindowState* state, WORD) { ClearConfigs(hwnd, state); }
void OnLoadList(HWND hwnd, MainWindowState* state, WORD) { LoadConfigFile(hwnd, state); }
void OnSaveList(HWND hwnd, MainWindowState* state, WORD) { SaveConfigFile(hwnd, state); }

// Opening the list, focus changes and the like leave the rows alone; only a pick applies.
void OnConfigCombo(HWND hwnd, MainWindowState* state, WORD notification) {
    if (notification == CBN_SELCHANGE) ApplySelectedConfig(hwnd, state);
}

// Commands of the configuration list run one at a time: while one waits on a dialog or a
// question, the others are ignored. Rolls, copies and quick picks go on as usual.
enum class Runs { Any, OneListCommandAtATime };

struct CommandEntry {
    WORD id;
    CommandHandler handler;
    Runs runs;
};

// IDOK and IDCANCEL (Enter with no default button, Escape) have no entry on purpose.
constexpr CommandEntry kCommands[] = {
    {IDC_QUIT, OnQuit, Runs::Any},
    {IDC_ROLL, OnRollCommand, Runs::Any},
    {IDM_ABOUT, OnAbout, Runs::Any},
    {IDC_CONFIG_COMBO, OnConfigCombo, Runs::OneListCommandAtATime},
    {IDC_CONFIG_ADD, OnConfigAdd, Runs::OneListCommandAtATime},
    {IDC_CONFIG_DELETE, OnConfigDelete, Runs::OneListCommandAtATime},
    {IDM_NEW_LIST, OnNewList, Runs::OneListCommandAtATime},
    {IDM_LOAD_LIST, OnLoadList, Runs::OneListCommandAtATime},
    {IDM_SAVE_LIST, OnSaveList, Runs::OneListCommandAtATime},
    {IDM_EXIT, OnQuit, Runs::Any},
};

// Whether a command of the configuration list may start; until FinishListCommand it then holds
// off the others.
bool BeginListCommand(MainWindowState* state) {
    if (state->listCommandRunning) return false;
    state->listCommandRunning = true;
    return true;
}

void FinishListCommand(HWND hwnd, MainWindowState* state) {
    if (MainWindowStands(hwnd)) state->listCommandRunning = false;  // else the record is gone
}

void RunCommand(HWND hwnd, MainWindowState* state, const CommandEntry& entry, WORD notification) {
    if (entry.runs == Runs::Any) {
        entry.handler(hwnd, state, notification);
        return;
    }
    if (!BeginListCommand(state)) return;
    entry.handler(hwnd, state, notification);
    FinishListCommand(hwnd, state);
}

struct OtherWindowSearch {
    HWND mainWindow;
    bool found;
};

BOOL CALLBACK FindOtherShownWindow(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<OtherWindowSearch*>(lParam);
    if (window == search->mainWindow || !IsWindowVisible(window)) return TRUE;
    search->found = true;
    return FALSE;
}

// Whether a window of the program's other than the main one is open: About, a menu, the Add
// prompt, a file dialog, a message box. Each runs a message loop of its own, which hands the main
// window whatever is posted to it meanwhile.
bool OtherWindowOpen(HWND mainWindow) {
    // A modal window owned by the main one disables it before its loop first runs, though it
    // shows only once that loop is idle.
    if (!IsWindowEnabled(mainWindow)) return true;
    // A menu disables nothing, but shows before its loop runs.
    OtherWindowSearch search{mainWindow, false};
    EnumThreadWindows(GetCurrentThreadId(), FindOtherShownWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A file from the shell loads as File > Load does, and as a command of the configuration list:
// not while another one waits on a dialog or question, nor while any other window of the
// program's is open.
void LoadFileFromShell(HWND hwnd, bool named, const ShellPath& path) {
    MainWindowState* state = GetMainWindowState(hwnd);
    if (!state || !named || OtherWindowOpen(hwnd) || !BeginListCommand(state)) return;
    LoadConfigFromShell(hwnd, state, path);
    FinishListCommand(hwnd, state);
}

void LookUpRowControls(HWND hwnd, MainWindowState* state) {
    for (int r = 0; r < kRowCount; ++r) {
        const RowControlIds& ids = kRowControlIds[r];
        state->labelEdits[r] = GetDlgItem(hwnd, ids.label);
        state->rollChecks[r] = GetDlgItem(hwnd, ids.rollCheck);
        state->addChecks[r] = GetDlgItem(hwnd, ids.addCheck);
        state->countEdits[r] = GetDlgItem(hwnd, ids.count);
        state->countSpins[r] = GetDlgItem(hwnd, ids.countSpin);
        state->sidesEdits[r] = GetDlgItem(hwnd, ids.sides);
        state->sidesSpins[r] = GetDlgItem(hwnd, ids.sidesSpin);
        state->sidesPickButtons[r] = GetDlgItem(hwnd, ids.sidesPick);
        state->modifierEdits[r] = GetDlgItem(hwnd, ids.modifier);
        state->modifierSpins[r] = GetDlgItem(hwnd, ids.modifierSpin);
        state->resultsEdits[r] = GetDlgItem(hwnd, ids.results);
        state->copyButtons[r] = GetDlgItem(hwnd, ids.copy);
    }
}

}  // namespace

bool InitMainWindow(HWND hwnd) {
    auto* state = static_cast<MainWindowState*>(std::calloc(1, sizeof(MainWindowState)));
    if (!state) return false;
    LookUpRowControls(hwnd, state);
    KeepConfigComboDropHeight(hwnd);
    if (!InitFileDialog(hwnd, state)) {
        std::free(state);
        return false;
    }
    state->configCount = 0;
    state->configs = nullptr;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    InitRows(state);
    state->sidesMenu = BuildSidesMenu();
    NameMainWindowControls(hwnd, state);
    return true;
}

void ReleaseMainWindow(HWND hwnd) {
    MainWindowState* state = GetMainWindowState(hwnd);
    if (!state) return;
    // Detach first, so no message that arrives later can reach the freed record.
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    if (state->sidesMenu) DestroyMenu(state->sidesMenu);
    if (state->configCount > 0) std::free(state->configs);
    std::free(state->fileDialog.lpstrFile);
    // A use after this point then meets no plausible handles or pointers and fails at once.
    std::memset(state, 0xDD, sizeof *state);
    std::free(state);
}

void OnMainCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    MainWindowState* state = GetMainWindowState(hwnd);
    if (!state) return;

    // A row's own buttons have no entry in the command table, so a match ends the command: the
    // popup's loop may even have seen the window closed.
    const HWND sender = reinterpret_cast<HWND>(lParam);
    for (int r = 0; r < kRowCount; ++r) {
        if (sender == state->sidesPickButtons[r]) {
            ShowSidesMenu(hwnd, state, state->sidesEdits[r]);
            return;
        }
        if (sender == state->copyButtons[r]) {
            CopyResultsToClipboard(state->resultsEdits[r]);
            return;
        }
    }

    const WORD id = LOWORD(wParam);
    const WORD notification = HIWORD(wParam);
    if (const char* pick = SidesPickText(id)) {
        ApplySidesPick(state, pick);
        return;
    }
    for (const CommandEntry& entry : kCommands) {
        if (entry.id == id) {
            RunCommand(hwnd, state, entry, notification);
            return;
        }
    }
}

INT_PTR CALLBACK MainDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // Without its state the window cannot work: destroying it here makes creation fail.
        if (!InitMainWindow(hwnd)) DestroyWindow(hwnd);
        return FALSE;  // no initial focus
    case WM_COMMAND:
        OnMainCommand(hwnd, wParam, lParam);
        return TRUE;
    case WM_DROPFILES: {
        ShellPath path;
        const bool named = TakeFirstDroppedFile(reinterpret_cast<HDROP>(wParam), &path);
        LoadFileFromShell(hwnd, named, path);
        return TRUE;
    }
    case kOpenCommandLineFileMessage: {
        ShellPath path;
        const bool named = CommandLineFile(&path);
        LoadFileFromShell(hwnd, named, path);
        return TRUE;
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return TRUE;
    case WM_DESTROY:
        ReleaseMainWindow(hwnd);
        PostQuitMessage(0);
        return TRUE;
    default:
        return FALSE;
    }
}
