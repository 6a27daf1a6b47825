// The common file dialogs (Save and Load) as a user answers them.
#pragma once

#include <windows.h>

#include <chrono>

#include "tests/window/wait.h"

// The file-name field of a common file dialog, or null (then it is no file dialog).
HWND FileNameField(HWND fileDialog);
// Waits for the common file dialog with this title, types `path` into its file-name field and
// presses OK (or Cancel when path is null). Fails when no such dialog comes, or when it has no
// file-name field (it is then cancelled). `pressedOk`, when given, gets the moment OK was pressed.
[[nodiscard]] ::testing::AssertionResult AnswerFileDialog(DWORD processId, const char* title, const char* path,
                                                          DWORD timeoutMs = kDefaultWaitMs,
                                                          std::chrono::steady_clock::time_point* pressedOk = nullptr);
