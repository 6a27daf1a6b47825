// What every message costs the named controls of the program's own main window: 10,000 up-down
// steps by the arrow keys on row 1's modifier edit (its up-down is named) and 10,000 characters
// typed into the named list, each beside the same on a bare edit with an up-down and a bare list
// box made here. Sent in this process, so no other program's time is in the figures. Each figure
// is the best of a few rounds, in milliseconds.
#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "bench/live_window.h"
#include "config/config_window.h"
#include "res/resource.h"
#include "res/row_control_ids.h"
#include "ui/main_window_state.h"
#include "ui/platform.h"

namespace {

constexpr int kRounds = 3;
constexpr int kMessages = 10000;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Up and down in turn, so the number ends where it began.
double BestSteps(HWND edit) {
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        const double start = Now();
        for (int i = 0; i < kMessages; ++i) {
            const WPARAM key = i % 2 ? VK_DOWN : VK_UP;
            SendMessageA(edit, WM_KEYDOWN, key, 1);
            SendMessageA(edit, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
        }
        const double seconds = Now() - start;
        best = seconds < best ? seconds : best;
    }
    return best;
}

// The same first letter again and again, which keeps finding the same name.
double BestTyping(HWND combo) {
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        const double start = Now();
        for (int i = 0; i < kMessages; ++i) SendMessageA(combo, WM_CHAR, 'a', 1);
        const double seconds = Now() - start;
        best = seconds < best ? seconds : best;
    }
    return best;
}

bool ShowsText(HWND control, const char* want) {
    char text[64] = {};
    GetWindowTextA(control, text, sizeof text);
    return std::strcmp(text, want) == 0;
}

bool SelectsText(HWND combo, const char* want) {
    char text[64] = {};
    const LRESULT item = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (item < 0 || SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0) >= LRESULT{sizeof text}) {
        return false;
    }
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text));
    return std::strcmp(text, want) == 0;
}

}  // namespace

int main() {
    HWND mainWindow = MakeLiveMainWindow();
    HWND bare = CreateWindowExA(0, "#32770", "message cost", WS_POPUP, 0, 0, 400, 200, nullptr, nullptr, nullptr, nullptr);
    if (!mainWindow || !bare) {
        std::fprintf(stderr, "could not make the windows\n");
        return 1;
    }
    HWND bareEdit = CreateWindowExA(0, "EDIT", "0", WS_CHILD | WS_VISIBLE | ES_NUMBER, 10, 10, 60, 20, bare, nullptr,
                                    nullptr, nullptr);
    HWND bareSpin = CreateWindowExA(0, UPDOWN_CLASSA, "", WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ARROWKEYS |
                                    UDS_NOTHOUSANDS, 70, 10, 16, 20, bare, nullptr, nullptr, nullptr);
    HWND bareCombo = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT,
                                     10, 40, 200, 130, bare, nullptr, nullptr, nullptr);
    SendMessageA(bareSpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(bareEdit), 0);
    SendMessageA(bareSpin, UDM_SETRANGE32, static_cast<WPARAM>(-999), 999);
    SendMessageA(bareSpin, UDM_SETPOS32, 0, 0);

    // The main window's list holds two records, as two Adds leave it.
    MainWindowState* state = GetMainWindowState(mainWindow);
    ConfigRecord records[2] = {};
    const char* const names[2] = {"beta", "alpha"};
    for (int i = 0; i < 2; ++i) {
        std::strcpy(records[i].name, names[i]);
        for (RowSetting& row : records[i].rows) {
            row.count = 1;
            row.sides = 6;
            row.addTogether = 1;
        }
        SendMessageA(bareCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(names[i]));
    }
    state->configs = records;
    state->configCount = 2;
    RefillConfigCombo(mainWindow, state, "beta");
    HWND liveCombo = GetDlgItem(mainWindow, IDC_CONFIG_COMBO);
    SendMessageA(bareCombo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("beta"));

    HWND liveEdit = GetDlgItem(mainWindow, kRowControlIds[0].modifier);
    const double liveSteps = BestSteps(liveEdit);
    const double bareSteps = BestSteps(bareEdit);
    const double liveTyping = BestTyping(liveCombo);
    const double bareTyping = BestTyping(bareCombo);
    int failures = 0;
    if (!ShowsText(liveEdit, "0") || !ShowsText(bareEdit, "0")) {
        std::fprintf(stderr, "the steps up and down did not bring the numbers back to 0\n");
        ++failures;
    }
    if (!SelectsText(liveCombo, "alpha") || !SelectsText(bareCombo, "alpha")) {
        std::fprintf(stderr, "typing 'a' did not select \"alpha\"\n");
        ++failures;
    }
    std::printf("message cost: %d up-down steps: main window %.1f ms, bare up-down %.1f ms; %d characters typed into "
                "the list: main window %.1f ms, bare list box %.1f ms (best of %d rounds)\n",
                kMessages, liveSteps * 1e3, bareSteps * 1e3, kMessages, liveTyping * 1e3, bareTyping * 1e3, kRounds);

    // The records are this function's: the window must not free them.
    SendMessageA(liveCombo, CB_RESETCONTENT, 0, 0);
    state->configs = nullptr;
    state->configCount = 0;
    DestroyWindow(bare);
    EndLiveMainWindow(mainWindow);
    return failures == 0 ? 0 : 1;
}
