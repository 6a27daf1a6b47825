/*
 * Reads and drives another process's controls by window messages. A reader or setter hands its
 * message to SendTimed, which bounds the wait and returns a gtest result; on failure the caller
 * falls back to the value it preset, and ReportHungSend decides whether the test fails. Clicks,
 * menu choices and selection notices are posted instead, so they return before the program has
 * handled them and the caller must wait for the effect. Dialog units are converted without the
 * other process, on a hidden dialog kept for each font.
 */
#include "tests/window/controls.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "tests/window/find_window.h"
#include "tests/window/wait.h"
#include "tests/window/watchdog.h"
#include "tests/window/wide_text.h"

namespace {

std::string Hex(UINT value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// A reader has nothing to return a failure in: a live window that does not answer fails the
// test here. A window that is gone reads as empty, as it would on the screen.
void ReportHungSend(HWND window, const char* what, const ::testing::AssertionResult& sent) {
    if (IsWindow(window)) ADD_FAILURE() << what << ": " << sent.message();
}

INT_PTR CALLBACK TwinDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// An empty, invisible dialog of this process with the given font: MapDialogRect on it converts
// exactly as the dialog manager did for a dialog with that font in the other process.
HWND TwinDialog(const char* fontFace, int pointSize) {
    // Keyed by face and size, and kept until the process ends, so repeated conversions for one
    // font create a single window.
    static std::map<std::pair<std::string, int>, HWND> twins;
    const auto key = std::make_pair(std::string(fontFace), pointSize);
    const auto known = twins.find(key);
    if (known != twins.end()) return known->second;

    // DLGTEMPLATE, then menu, class and title (all empty), then the font.
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    DLGTEMPLATE header = {};
    // DS_SETFONT makes the dialog manager read a point size and face name after the title. Without
    // WS_VISIBLE the dialog stays hidden, and the zeroed item count means no control templates
    // follow.
    header.style = WS_POPUP | DS_SETFONT;
    header.cx = 10;
    header.cy = 10;
    std::memcpy(words.data(), &header, sizeof header);
    words.insert(words.end(), {0, 0, 0, static_cast<WORD>(pointSize)});
    for (const wchar_t c : Widen(fontFace)) words.push_back(static_cast<WORD>(c));
    words.push_back(0);
    HWND twin = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(words.data()),
                                           nullptr, TwinDialogProc, 0);
    twins[key] = twin;
    return twin;
}

}  // namespace

::testing::AssertionResult SendTimed(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (!window || !IsWindow(window)) {
        return ::testing::AssertionFailure() << "there is no window to send message " << Hex(message) << " to";
    }
    DWORD_PTR answer = 0;
    // Timed as it is, such a send was seen under Wine never to come back.
    char what[96];
    std::snprintf(what, sizeof what, "a timed send of message 0x%04X to window %p of vornak.exe", message,
                  static_cast<void*>(window));
    // A named object, so that it lasts through the send below; a temporary would end with its own
    // statement. The text is declared first and therefore outlives it.
    const WatchedStep step(what, kSendTimeoutMs);
    // SMTO_ABORTIFHUNG can end the wait before the time is up, once the system holds the receiver
    // to be hung.
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL | SMTO_ABORTIFHUNG, kSendTimeoutMs, &answer)) {
        return ::testing::AssertionFailure() << "vornak.exe did not answer message " << Hex(message) << " to its "
                                             << ClassNameOf(window) << " window within " << Seconds(kSendTimeoutMs);
    }
    // Written on success only: callers preset their variable to what a failed send should read as.
    if (result) *result = static_cast<LRESULT>(answer);
    return ::testing::AssertionSuccess();
}

std::string ReadText(HWND window) {
    LRESULT length = 0;
    if (const auto sent = SendTimed(window, WM_GETTEXTLENGTH, 0, 0, &length); !sent) {
        ReportHungSend(window, "reading a window text", sent);
        return {};
    }
    // The length excludes the NUL, so "abc" gives 3 and needs 4. The text may change between the
    // two sends; the smaller of both lengths is used below, so a text shrunk to 2 yields 2
    // characters.
    std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1, L'\0');
    LRESULT copied = 0;
    if (const auto sent = SendTimed(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), &copied);
        !sent) {
        ReportHungSend(window, "reading a window text", sent);
        return {};
    }
    return Narrow(text.data(), static_cast<int>(std::min<LRESULT>(copied, length)));
}

void SetText(HWND control, const std::string& text) {
    const std::wstring wide = Widen(text);
    if (const auto sent = SendTimed(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str())); !sent) {
        ADD_FAILURE() << "could not set the text \"" << text << "\": " << sent.message();
    }
}

bool IsChecked(HWND box) {
    LRESULT state = 0;
    if (const auto sent = SendTimed(box, BM_GETCHECK, 0, 0, &state); !sent) {
        ReportHungSend(box, "reading a check box", sent);
    }
    // An indeterminate box counts as unchecked, and so does a failed send, which leaves the state
    // 0.
    return state == BST_CHECKED;
}

void SetChecked(HWND box, bool checked) {
    // BM_SETCHECK sends no BN_CLICKED, so the dialog is not told of the change; PostButtonClick
    // goes that way.
    if (const auto sent = SendTimed(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0); !sent) {
        ADD_FAILURE() << "could not set a check box: " << sent.message();
    }
}

int ComboCount(HWND combo) {
    LRESULT count = CB_ERR;
    if (const auto sent = SendTimed(combo, CB_GETCOUNT, 0, 0, &count); !sent) {
        ReportHungSend(combo, "counting the combo box items", sent);
    }
    // A failed send gives CB_ERR (-1), distinct from the 0 of an empty list.
    return static_cast<int>(count);
}

std::string ComboItemText(HWND combo, int index) {
    LRESULT length = CB_ERR;
    // CB_ERR, as for an index out of range, must be turned away before the buffer is sized: -1 + 1
    // would leave no room.
    if (!SendTimed(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0, &length) || length == CB_ERR) return {};
    std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1, L'\0');
    LRESULT copied = CB_ERR;
    if (!SendTimed(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()), &copied) ||
        copied == CB_ERR) {
        return {};
    }
    return Narrow(text.data(), static_cast<int>(std::min<LRESULT>(copied, length)));
}

int ComboSelection(HWND combo) {
    LRESULT selection = CB_ERR;
    if (const auto sent = SendTimed(combo, CB_GETCURSEL, 0, 0, &selection); !sent) {
        ReportHungSend(combo, "reading the combo box selection", sent);
    }
    // CB_ERR (-1) also stands for no selection.
    return static_cast<int>(selection);
}

void PickComboItem(HWND mainWindow, HWND combo, int index) {
    if (const auto sent = SendTimed(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0); !sent) {
        ReportHungSend(combo, "selecting a combo box item", sent);
    }
    // CB_SETCURSEL raises no CBN_SELCHANGE itself. Posting it after the send has returned lets the
    // handler find the new selection in place.
    PostMessageW(mainWindow, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

void PostButtonClick(HWND dialog, int controlId) {
    HWND button = GetDlgItem(dialog, controlId);
    if (!button) {
        ADD_FAILURE() << "no control " << controlId << " to click in \"" << CaptionOf(dialog) << "\"";
        return;
    }
    // The button runs its own mouse-press and release, as under a click: it takes the focus,
    // toggles when it is a check box and sends BN_CLICKED to its dialog.
    PostMessageW(button, BM_CLICK, 0, 0);
}

void PostMenuCommand(HWND mainWindow, int commandId) {
    PostMessageW(mainWindow, WM_COMMAND, MAKEWPARAM(commandId, 0), 0);
}

RECT RectInClient(HWND window, HWND dialog) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    // A RECT is mapped as two points, from the screen (null) to the client area: with the client
    // origin at (100, 50), a corner at (110, 80) becomes (10, 30).
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

RECT DialogUnitsToPixels(const RECT& dialogUnits, const char* fontFace, int pointSize) {
    RECT rect = dialogUnits;
    HWND twin = TwinDialog(fontFace, pointSize);
    // Horizontal fields scale by a quarter of the font's base width, vertical ones by an eighth of
    // its base height: with base units of 6 by 13, 8 across gives 12 pixels and 16 down gives 26.
    if (!twin || !MapDialogRect(twin, &rect)) {
        ADD_FAILURE() << "could not convert dialog units for the font " << fontFace << " " << pointSize;
    }
    return rect;
}
