#include "tests/window/message_box.h"

#include "tests/window/controls.h"
#include "tests/window/file_dialog.h"
#include "tests/window/find_window.h"
#include "tests/window/watchdog.h"

namespace {

bool IsMessageBoxWindow(HWND window) {
    static const char* const kOwnDialogs[] = {"Vornak", "About Vornak", "Add Configuration"};
    // "#32770" is the system class for dialogs in general, so the class alone can't tell a message
    // box from other dialogs.
    if (ClassNameOf(window) != "#32770") return false;
    HWND text = GetDlgItem(window, kMessageBoxText);
    if (!text || _stricmp(ClassNameOf(text).c_str(), "Static") != 0 || FileNameField(window)) return false;
    const std::string caption = CaptionOf(window);
    for (const char* own : kOwnDialogs) {
        // The match is exact, so a real message box with one of these captions is skipped too.
        if (caption == own) return false;
    }
    return true;
}

bool HasVisibleButton(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    return button && IsWindowVisible(button);
}

const char* ButtonName(int id) {
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "with an unexpected ID";
    }
}

}  // namespace

HWND FindMessageBox(DWORD processId) {
    for (HWND window : TopLevelWindows(processId, false)) {
        if (IsMessageBoxWindow(window)) return window;
    }
    return nullptr;
}

::testing::AssertionResult AnswerMessageBox(DWORD processId, int buttonId, MessageBoxSeen* seen, DWORD timeoutMs) {
    const WatchedStep step("waiting for a message box of vornak.exe and answering it", 2 * timeoutMs);
    MessageBoxSeen read;
    if (seen) *seen = read;
    HWND box = nullptr;
    if (!WaitUntil([&] { return (box = FindMessageBox(processId)) != nullptr; }, timeoutMs)) {
        return ::testing::AssertionFailure() << "no message box came within " << Seconds(timeoutMs);
    }
    read.caption = CaptionOf(box);
    read.text = ReadText(GetDlgItem(box, kMessageBoxText));
    read.owner = GetWindow(box, GW_OWNER);
    read.hasOk = HasVisibleButton(box, IDOK);
    read.hasYes = HasVisibleButton(box, IDYES);
    read.hasNo = HasVisibleButton(box, IDNO);
    read.hasCancel = HasVisibleButton(box, IDCANCEL);
    if (seen) *seen = read;

    ::testing::AssertionResult outcome = ::testing::AssertionSuccess();
    int press = buttonId;
    if (!HasVisibleButton(box, buttonId)) {
        outcome = ::testing::AssertionFailure() << "the message box \"" << read.caption << "\" (" << read.text
                                                << ") has no button " << ButtonName(buttonId);
        // Close it with what it offers, so the program is not left waiting.
        for (int other : {IDCANCEL, IDNO, IDOK, IDYES}) {
            if (HasVisibleButton(box, other)) press = other;
        }
    }
    PostMessageW(GetDlgItem(box, press), BM_CLICK, 0, 0);
    if (!WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, timeoutMs)) {
        if (outcome) outcome = ::testing::AssertionFailure();
        outcome << (press == buttonId ? "" : "; ") << "the message box \"" << read.caption << "\" did not close within "
                << Seconds(timeoutMs) << " of pressing " << ButtonName(press);
    }
    return outcome;
}

::testing::AssertionResult ExpectMessageBox(DWORD processId, HWND owner, const std::string& caption,
                                            const std::string& text, int buttonId) {
    MessageBoxSeen box;
    if (auto answered = AnswerMessageBox(processId, buttonId, &box); !answered) {
        return answered << " (expecting \"" << caption << "\": " << text << ")";
    }
    // Mismatches accumulate, so one failure reports them all.
    std::string wrong;
    if (box.caption != caption) wrong += "\n  caption \"" + box.caption + "\", not \"" + caption + "\"";
    if (box.text != text) wrong += "\n  text \"" + box.text + "\", not \"" + text + "\"";
    if (box.owner != owner) wrong += "\n  not owned by the main window";
    // Yes or No demands exactly that pair; any other ID demands OK alone.
    const bool question = buttonId == IDYES || buttonId == IDNO;
    const bool buttonsRight = question ? box.hasYes && box.hasNo && !box.hasOk && !box.hasCancel
                                       : box.hasOk && !box.hasYes && !box.hasNo && !box.hasCancel;
    if (!buttonsRight) wrong += question ? "\n  buttons other than exactly Yes and No" : "\n  buttons other than only OK";
    if (!wrong.empty()) return ::testing::AssertionFailure() << "the message box was not as expected:" << wrong;
    if (auto gone = WaitForDialogGone(processId, caption.c_str()); !gone) {
        return gone << " after answering the \"" << caption << "\" box";
    }
    return ::testing::AssertionSuccess();
}
