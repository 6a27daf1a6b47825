// The program's message boxes: found, read and answered.
#pragma once

#include <windows.h>

#include <string>

#include "tests/window/wait.h"

// The message text static of a message box.
constexpr int kMessageBoxText = 0xFFFF;

// A message box of the process (a dialog with the message text static that is none of the
// program's own dialogs and no file dialog), or null.
HWND FindMessageBox(DWORD processId);

struct MessageBoxSeen {
    std::string caption;
    std::string text;
    HWND owner = nullptr;
    bool hasOk = false, hasYes = false, hasNo = false, hasCancel = false;
};
// Waits for a message box of the process (any caption), reads it into *seen (when given) and
// presses `buttonId`. A box without that button is closed with a button it has, and the wait
// fails; so does one that stays open.
[[nodiscard]] ::testing::AssertionResult AnswerMessageBox(DWORD processId, int buttonId, MessageBoxSeen* seen = nullptr,
                                                          DWORD timeoutMs = kDefaultWaitMs);
// Answers the next message box with `buttonId` and checks all of it: its caption and text, that
// `owner` owns it, and its buttons (only OK when answered with IDOK, exactly Yes and No when
// answered with IDYES or IDNO); then waits until it has closed.
[[nodiscard]] ::testing::AssertionResult ExpectMessageBox(DWORD processId, HWND owner, const std::string& caption,
                                                          const std::string& text, int buttonId = IDOK);
