#include "tests/window/wait.h"

#include "res/resource.h"
#include "tests/window/controls.h"
#include "tests/window/watchdog.h"

namespace {

constexpr DWORD kPollMs = 5;

// A text limit that no edit has had before in this run (all are above an edit's default limit).
WPARAM NewMarkerLimit() {
    static WPARAM limit = 40000;
    return ++limit;
}

}  // namespace

std::string Seconds(DWORD ms) {
    const DWORD tenths = (ms + 50) / 100;
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
    return text + " s";
}

::testing::AssertionResult WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const WatchedStep step("a bounded poll (WaitUntil)", timeoutMs);
    const DWORD start = GetTickCount();
    while (true) {
        if (condition()) return ::testing::AssertionSuccess();
        if (GetTickCount() - start >= timeoutMs) {
            if (condition()) return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "the awaited condition did not come true within " << Seconds(timeoutMs);
        }
        // Answer what other programs send to this thread's windows (the clipboard owner).
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kPollMs, QS_ALLINPUT);
    }
}

// A thread takes its posted messages in the order they were posted, whichever loop takes them:
// the program's own or that of a modal window one of them opened. So once a marker posted last
// has taken effect, everything before it has been handled. A sent message is no such marker: a
// thread handles sent messages before any posted one. The marker is a text limit on row 6's
// Results: new for every call, so an earlier wait's marker cannot pass for it (a pushed button
// state could), invisible (a button state is not), and on a read-only field that no key, no
// command and no test reaches otherwise.
::testing::AssertionResult WaitForPostedWork(HWND mainWindow, DWORD timeoutMs) {
    HWND marked = GetDlgItem(mainWindow, IDC_RESULTS_6);
    if (!marked) {
        return ::testing::AssertionFailure() << "the main window has no row 6 Results field to post a marker to";
    }
    const WatchedStep step("waiting for vornak.exe to get through the messages posted to it", timeoutMs);
    const WPARAM limit = NewMarkerLimit();
    if (!PostMessageW(marked, EM_SETLIMITTEXT, limit, 0)) {
        return ::testing::AssertionFailure() << "could not post to vornak.exe (error " << GetLastError() << ")";
    }
    const bool handled = WaitUntil([&] {
        LRESULT current = 0;
        return SendTimed(marked, EM_GETLIMITTEXT, 0, 0, &current) && static_cast<WPARAM>(current) == limit;
    }, timeoutMs);
    if (!handled) {
        return ::testing::AssertionFailure() << "vornak.exe did not get through the messages posted to it within "
                                             << Seconds(timeoutMs);
    }
    return ::testing::AssertionSuccess();
}
