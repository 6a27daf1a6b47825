/*
 * Drives a common file dialog of another process from outside. The dialog is found by title, then
 * its name field by control ID, and only then is the path set and the button pressed.
 */
#include "tests/window/file_dialog.h"

#include "tests/window/controls.h"
#include "tests/window/find_window.h"

namespace {

// Control IDs that only the common file dialogs have: the file-name box (cmb13, or edt1 in
// older layouts).
constexpr int kFileNameCombo = 0x47c;
constexpr int kFileNameEdit = 0x480;

}  // namespace

HWND FileNameField(HWND fileDialog) {
    HWND field = GetDlgItem(fileDialog, kFileNameCombo);
    return field ? field : GetDlgItem(fileDialog, kFileNameEdit);
}

::testing::AssertionResult AnswerFileDialog(DWORD processId, const char* title, const char* path, DWORD timeoutMs,
                                            std::chrono::steady_clock::time_point* pressedOk) {
    HWND dialog = nullptr;
    if (const auto opened = WaitForDialog(processId, title, &dialog, timeoutMs); !opened) return opened;
    if (!path) {
        PostButtonClick(dialog, IDCANCEL);
        return ::testing::AssertionSuccess();
    }
    // The dialog can be found before its controls exist, so the field is polled for too, with the
    // full timeout again.
    HWND field = nullptr;
    if (!WaitUntil([&] { return (field = FileNameField(dialog)) != nullptr; }, timeoutMs)) {
        PostButtonClick(dialog, IDCANCEL);
        return ::testing::AssertionFailure() << "the dialog \"" << title << "\" has no file-name field";
    }
    SetText(field, path);
    // Taken before the click is posted, so nothing the click causes can precede it.
    if (pressedOk) *pressedOk = std::chrono::steady_clock::now();
    PostButtonClick(dialog, IDOK);
    return ::testing::AssertionSuccess();
}
