// The configuration list's commands as a user gives them: Add with its dialog (the name prompt:
// a name given, or the prompt closed without one), and File > Save and File > Load
// Configuration List with their file dialogs.
#pragma once

#include <windows.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "config/config_record.h"

#include "tests/window/process.h"
#include "tests/window/wait.h"

constexpr char kAddDialogTitle[] = "Add Configuration";
constexpr char kSaveDialogTitle[] = "Save Vornak Configuration";
constexpr char kLoadDialogTitle[] = "Load Vornak Configuration";

// Presses Add and waits for its dialog, which it hands out through `dialog` (null allowed).
[[nodiscard]] ::testing::AssertionResult OpenAddDialog(const VornakProcess& vornak, HWND* dialog = nullptr);
// Types `name` into the open name prompt `dialog` and presses OK; the dialog is destroyed on
// success. Whether the name was taken is left to the caller (a refused name brings a message box).
[[nodiscard]] ::testing::AssertionResult SubmitNameInPrompt(HWND dialog, const std::string& name);
// Presses Add, then SubmitNameInPrompt.
[[nodiscard]] ::testing::AssertionResult SubmitConfigurationName(const VornakProcess& vornak, const std::string& name);

// The ways a user closes the name prompt without giving a name: Cancel, Escape in the name
// field, and the close box. Each posts what the user's action produces and does not wait.
struct PromptDismissal {
    const char* name;
    void (*dismiss)(HWND dialog);
};
extern const std::array<PromptDismissal, 3> kPromptDismissals;
// Closes the open name prompt `dialog` in that way and waits until it is destroyed.
[[nodiscard]] ::testing::AssertionResult DismissPrompt(HWND dialog, const PromptDismissal& way);
// The first of them, Cancel, for a test that only needs the prompt gone.
[[nodiscard]] ::testing::AssertionResult CancelPrompt(HWND dialog);
// Adds a configuration named `name` through the Add dialog and checks that it was taken: once
// the program has finished what followed, no message box or other dialog is open and the list
// box holds one item more.
[[nodiscard]] ::testing::AssertionResult AddConfiguration(const VornakProcess& vornak, const std::string& name);
// Shows each record's rows and adds them under its name, in order; stops at the first that fails.
[[nodiscard]] ::testing::AssertionResult AddRecords(const VornakProcess& vornak, const std::vector<ConfigRecord>& records);

// Picks the first item named `name` in the "Configuration:" list as a user does and waits until
// the program has handled the pick. Fails when the list holds no such name.
[[nodiscard]] ::testing::AssertionResult PickConfiguration(const VornakProcess& vornak, const std::string& name);

// Gives the file command (IDM_SAVE_LIST or IDM_LOAD_LIST), chooses `path` in its file dialog
// (Cancel when path is null) and waits for the dialog to close. What the command shows after
// (a notice, an error) is left to the caller. `pressedOk`, when given, gets the moment OK was
// pressed.
[[nodiscard]] ::testing::AssertionResult RunFileCommand(const VornakProcess& vornak, int command, const char* path,
                                                        DWORD timeoutMs = kDefaultWaitMs,
                                                        std::chrono::steady_clock::time_point* pressedOk = nullptr);
// Gives the file command, waits for its dialog's file-name field to offer `offered` and closes
// the dialog with `button` (IDOK or IDCANCEL) without typing anything. Fails, naming what the
// field showed, when it offers something else.
[[nodiscard]] ::testing::AssertionResult AnswerFileDialogAsOffered(const VornakProcess& vornak, int command,
                                                                   const std::string& offered, int button);

// Saves the list to `path` through File > Save and checks the notice "Configuration saved.".
[[nodiscard]] ::testing::AssertionResult SaveListTo(const VornakProcess& vornak, const std::string& path);
// Loads `path` through File > Load and checks that no message or dialog followed and that the
// list then holds `records` items.
[[nodiscard]] ::testing::AssertionResult LoadListFrom(const VornakProcess& vornak, const std::string& path,
                                                      int records, DWORD timeoutMs = kDefaultWaitMs);
