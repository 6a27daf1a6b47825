#include "tests/window/find_window.h"

#include "tests/window/watchdog.h"
#include "tests/window/wide_text.h"

namespace {

// Carries the filter into the EnumWindows callback and the matches back out.
struct TopLevelSearch {
    DWORD processId;
    bool hiddenToo;
    std::vector<HWND> windows;
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<TopLevelSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && (search->hiddenToo || IsWindowVisible(window))) {
        search->windows.push_back(window);
    }
    // TRUE keeps the enumeration going; FALSE would stop it at this window and lose the rest.
    return TRUE;
}

// The captions of the open dialogs, for a failure message.
std::string DialogCaptions(DWORD processId) {
    std::string captions;
    for (HWND window : TopLevelWindows(processId, false)) {
        // The separator depends on whether a caption came before: dialogs Save and Load give
        // "Save", "Load" with the quotes included.
        if (ClassNameOf(window) == "#32770") captions += (captions.empty() ? "\"" : ", \"") + CaptionOf(window) + "\"";
    }
    return captions.empty() ? "none" : captions;
}

}  // namespace

std::string ClassNameOf(HWND window) {
    wchar_t name[64] = {};
    const int length = GetClassNameW(window, name, 64);
    return Narrow(name, length);
}

std::string CaptionOf(HWND window) {
    // Holds 255 characters and the NUL; a longer caption is cut, so it would not match its full
    // text in FindDialog.
    wchar_t text[256] = {};
    const int length = GetWindowTextW(window, text, 256);
    return Narrow(text, length);
}

std::vector<HWND> TopLevelWindows(DWORD processId, bool hiddenToo) {
    TopLevelSearch search = {processId, hiddenToo, {}};
    // EnumWindows returns only after the last callback, so passing the address of a local is
    // sound.
    EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.windows;
}

int CountTopLevelWindows(DWORD processId) {
    return static_cast<int>(TopLevelWindows(processId, false).size());
}

HWND FindTopLevelWindow(DWORD processId, const char* className) {
    for (HWND window : TopLevelWindows(processId, false)) {
        // Windows come in z-order, so the topmost match wins. The comparison is exact, including
        // case.
        if (ClassNameOf(window) == className) return window;
    }
    return nullptr;
}

HWND FindDialog(DWORD processId, const char* caption) {
    for (HWND window : TopLevelWindows(processId, false)) {
        if (ClassNameOf(window) == "#32770" && CaptionOf(window) == caption) return window;
    }
    return nullptr;
}

::testing::AssertionResult WaitForDialog(DWORD processId, const char* caption, HWND* dialog, DWORD timeoutMs) {
    const std::string what = std::string("waiting for the dialog \"") + caption + "\"";
    const WatchedStep step(what.c_str(), timeoutMs);
    HWND found = nullptr;
    const bool came = WaitUntil([&] { return (found = FindDialog(processId, caption)) != nullptr; }, timeoutMs);
    if (dialog) *dialog = found;
    if (came) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no dialog \"" << caption << "\" came within " << Seconds(timeoutMs)
                                         << " (open dialogs: " << DialogCaptions(processId) << ")";
}

::testing::AssertionResult WaitForDialogGone(DWORD processId, const char* caption, DWORD timeoutMs) {
    const std::string what = std::string("waiting for the dialog \"") + caption + "\" to close";
    const WatchedStep step(what.c_str(), timeoutMs);
    if (WaitUntil([&] { return FindDialog(processId, caption) == nullptr; }, timeoutMs)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the dialog \"" << caption << "\" was still open after "
                                         << Seconds(timeoutMs);
}

std::vector<HWND> OpenDialogs(DWORD processId, HWND mainWindow) {
    std::vector<HWND> dialogs;
    for (HWND window : TopLevelWindows(processId, true)) {
        // The main window is left out by handle because it may itself have the dialog class.
        if (window != mainWindow && ClassNameOf(window) == "#32770") dialogs.push_back(window);
    }
    return dialogs;
}

void ExpectNoOpenDialog(DWORD processId, HWND mainWindow) {
    for (HWND dialog : OpenDialogs(processId, mainWindow)) {
        ADD_FAILURE() << "unexpected window \"" << CaptionOf(dialog) << "\" is open";
    }
}

::testing::AssertionResult WaitForDialogsClosed(DWORD processId, HWND mainWindow, DWORD timeoutMs) {
    // Keeps the list from the latest look, so the failure can name a dialog that stayed.
    std::vector<HWND> open;
    if (!WaitUntil([&] { return (open = OpenDialogs(processId, mainWindow)).empty(); }, timeoutMs)) {
        return ::testing::AssertionFailure() << "the dialog \"" << CaptionOf(open.front()) << "\" stayed open for "
                                             << Seconds(timeoutMs);
    }
    // A closed dialog does not mean its command has finished, so the work that follows is waited
    // for as well, with the full timeout again.
    return WaitForPostedWork(mainWindow, timeoutMs);
}

::testing::AssertionResult OnlyMainWindowLeft(DWORD processId, HWND mainWindow) {
    // Must come before the looks below: a command still queued could open a window just after they
    // found none.
    if (auto done = WaitForPostedWork(mainWindow); !done) return done;
    std::string open;
    for (HWND dialog : OpenDialogs(processId, mainWindow)) open += " \"" + CaptionOf(dialog) + "\"";
    const int shown = CountTopLevelWindows(processId);
    // Both tests are needed. A message box not yet shown leaves `shown` at 1 but is listed in
    // `open`; an open popup menu is no dialog, so `open` stays empty, but it raises `shown` to 2.
    if (open.empty() && shown == 1) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "an unexpected window is open (message box or dialog): " << shown
                                         << " top-level windows shown; dialogs:" << (open.empty() ? " none" : open);
}

HWND FindMenuPopup(DWORD processId) {
    return FindTopLevelWindow(processId, "#32768");
}

::testing::AssertionResult WaitForMenuPopup(DWORD processId, HWND* popup, DWORD timeoutMs) {
    HWND found = nullptr;
    const bool came = WaitUntil([&] { return (found = FindMenuPopup(processId)) != nullptr; }, timeoutMs);
    // Written on failure too, so the caller's handle does not keep an old value.
    if (popup) *popup = found;
    if (came) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no popup menu opened within " << Seconds(timeoutMs);
}

::testing::AssertionResult WaitForMenuPopupGone(DWORD processId, DWORD timeoutMs) {
    if (WaitUntil([&] { return FindMenuPopup(processId) == nullptr; }, timeoutMs)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "a popup menu was still open after " << Seconds(timeoutMs);
}
