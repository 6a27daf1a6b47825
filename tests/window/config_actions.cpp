/*
 * Drives the program's configuration list from outside its process: posts the clicks, keys and
 * menu commands a user's actions would produce, then watches the program's windows until the
 * effect shows. The small steps build the larger ones: opening the prompt and submitting a name
 * make up an add, and answering a file dialog makes up a save or a load. Nothing is remembered
 * between calls; each finds its controls again from the process's main window. A failed step
 * returns at once, often with words added to its result that say which action led there.
 */
#include "tests/window/config_actions.h"

#include <vector>

#include "res/resource.h"
#include "tests/window/controls.h"
#include "tests/window/file_dialog.h"
#include "tests/window/find_window.h"
#include "tests/window/keyboard.h"
#include "tests/window/message_box.h"
#include "tests/window/program_messages.h"
#include "tests/window/wide_text.h"
#include "tests/window/window_view.h"
#include "text/text_field.h"

namespace {

// How long a file dialog's name field may take to show the name it offers.
constexpr DWORD kFieldWaitMs = 3000;

HWND ConfigCombo(const VornakProcess& vornak) { return GetDlgItem(vornak.mainWindow, IDC_CONFIG_COMBO); }

// Anything but IDM_SAVE_LIST counts as a load here, so callers must pass one of the two file
// commands.
const char* FileDialogTitle(int command) { return command == IDM_SAVE_LIST ? kSaveDialogTitle : kLoadDialogTitle; }

// The window itself, not only its caption: a dialog is hidden before it is destroyed.
bool WaitForDestroyed(HWND dialog) {
    return static_cast<bool>(WaitUntil([&] { return !IsWindow(dialog); }));
}

}  // namespace

::testing::AssertionResult OpenAddDialog(const VornakProcess& vornak, HWND* dialog) {
    PostButtonClick(vornak.mainWindow, IDC_CONFIG_ADD);
    // The failed result is kept rather than replaced, so the text appended below follows the
    // reason the wait itself gave.
    if (auto opened = WaitForDialog(vornak.info.dwProcessId, kAddDialogTitle, dialog); !opened) {
        return opened << " after pressing Add";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SubmitNameInPrompt(HWND dialog, const std::string& name) {
    HWND field = GetDlgItem(dialog, IDC_CONFIG_NAME);
    if (!field) return ::testing::AssertionFailure() << "the name prompt has no name field " << IDC_CONFIG_NAME;
    SetText(field, name);
    PostButtonClick(dialog, IDOK);
    // Posting OK returns before the program acts on it. Only the window's destruction shows that
    // the prompt is over and the caller may look at what came next.
    if (!WaitForDestroyed(dialog)) {
        return ::testing::AssertionFailure() << "the name prompt was still open " << Seconds(kDefaultWaitMs)
                                             << " after OK with the name \"" << name << "\"";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SubmitConfigurationName(const VornakProcess& vornak, const std::string& name) {
    HWND dialog = nullptr;
    if (auto opened = OpenAddDialog(vornak, &dialog); !opened) return opened;
    return SubmitNameInPrompt(dialog, name);
}

// CancelPrompt takes entry 0, so Cancel must stay first. Escape goes to the name field rather than
// the dialog, since that is where a user's key press would land.
const std::array<PromptDismissal, 3> kPromptDismissals = {{
    {"Cancel", [](HWND dialog) { PostButtonClick(dialog, IDCANCEL); }},
    {"Escape", [](HWND dialog) { PostKey(GetDlgItem(dialog, IDC_CONFIG_NAME), VK_ESCAPE); }},
    // What a click on the close box sends.
    {"the close box", [](HWND dialog) { PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
}};

::testing::AssertionResult DismissPrompt(HWND dialog, const PromptDismissal& way) {
    way.dismiss(dialog);
    if (!WaitForDestroyed(dialog)) {
        return ::testing::AssertionFailure() << "the name prompt was still open " << Seconds(kDefaultWaitMs)
                                             << " after " << way.name;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult CancelPrompt(HWND dialog) { return DismissPrompt(dialog, kPromptDismissals[0]); }

::testing::AssertionResult AddConfiguration(const VornakProcess& vornak, const std::string& name) {
    // Counted before the prompt opens, as the check at the end is relative: with 2 items now,
    // exactly 3 must be there after the add.
    const int before = ComboCount(ConfigCombo(vornak));
    if (auto submitted = SubmitConfigurationName(vornak, name); !submitted) return submitted;
    // The prompt is gone before the command that opened it has finished. Without this wait, a
    // message box refusing the name might not be open yet and the check below would miss it.
    if (auto done = WaitForPostedWork(vornak.mainWindow); !done) return done << " after adding \"" << name << "\"";
    const std::vector<HWND> dialogs = OpenDialogs(vornak.info.dwProcessId, vornak.mainWindow);
    if (!dialogs.empty()) {
        return ::testing::AssertionFailure() << "the name \"" << name << "\" was not taken: \""
                                             << CaptionOf(dialogs.front()) << "\" opened";
    }
    if (!WaitUntil([&] { return ComboCount(ConfigCombo(vornak)) == before + 1; })) {
        // The count is read afresh for the message, so it tells what the list holds after the wait
        // ran out.
        return ::testing::AssertionFailure() << "adding \"" << name << "\" left " << ComboCount(ConfigCombo(vornak))
                                             << " items in the list box, not " << before + 1;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult AddRecords(const VornakProcess& vornak, const std::vector<ConfigRecord>& records) {
    for (const ConfigRecord& record : records) {
        // The prompt asks only for a name; the rest of the record has to stand in the window's
        // rows before Add is pressed.
        ShowRows(vornak.mainWindow, RowsOf(record));
        // The name field has a fixed size and may be filled without a closing NUL, so it is read
        // through ReadTextField and not as a C string. On a failure the records added earlier stay
        // in the list.
        if (auto added = AddConfiguration(vornak, ReadTextField(record.name).text); !added) return added;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PickConfiguration(const VornakProcess& vornak, const std::string& name) {
    HWND combo = ConfigCombo(vornak);
    const int count = ComboCount(combo);
    for (int i = 0; i < count; ++i) {
        // The comparison is exact and the first match wins: of two items both named "Twin", the
        // second cannot be picked this way.
        if (ComboItemText(combo, i) != name) continue;
        PickComboItem(vornak.mainWindow, combo, i);
        return WaitForPostedWork(vornak.mainWindow);
    }
    // The bytes are shown as well, because names that differ can look alike when printed.
    return ::testing::AssertionFailure() << "the list of " << count << " items holds no \"" << name << "\" (bytes "
                                         << HexBytes(name) << ")";
}

::testing::AssertionResult RunFileCommand(const VornakProcess& vornak, int command, const char* path, DWORD timeoutMs,
                                          std::chrono::steady_clock::time_point* pressedOk) {
    const char* title = FileDialogTitle(command);
    PostMenuCommand(vornak.mainWindow, command);
    // timeoutMs is passed to this step and again to the wait for the dialog to close, so the whole
    // call may take longer than timeoutMs.
    if (auto answered = AnswerFileDialog(vornak.info.dwProcessId, title, path, timeoutMs, pressedOk); !answered) {
        return answered << " after File > " << (command == IDM_SAVE_LIST ? "Save" : "Load") << " Configuration List";
    }
    return WaitForDialogGone(vornak.info.dwProcessId, title, timeoutMs);
}

::testing::AssertionResult AnswerFileDialogAsOffered(const VornakProcess& vornak, int command, const std::string& offered,
                                                     int button) {
    const DWORD pid = vornak.info.dwProcessId;
    const char* title = FileDialogTitle(command);
    PostMenuCommand(vornak.mainWindow, command);
    HWND dialog = nullptr;
    if (auto opened = WaitForDialog(pid, title, &dialog); !opened) return opened;
    HWND field = nullptr;
    std::string shown;
    // Both variables are captured by reference and keep what the last poll saw; the choice of
    // button and the failure texts below depend on them.
    const bool offeredIt = WaitUntil([&] {
        field = FileNameField(dialog);
        shown = field && IsWindowVisible(dialog) ? ReadText(field) : std::string();
        return field && shown == offered;
    }, kFieldWaitMs);
    // Closed whatever it showed, so that a failure leaves no dialog behind.
    PostButtonClick(dialog, field ? button : IDCANCEL);
    // The result is held back until the two checks below are done, so that a missing field or a
    // wrong name is reported ahead of a dialog that stayed open.
    auto gone = WaitForDialogGone(pid, title);
    if (!field) return ::testing::AssertionFailure() << "the \"" << title << "\" dialog has no file-name field";
    if (!offeredIt) {
        return ::testing::AssertionFailure() << "the \"" << title << "\" dialog offered \"" << shown << "\", not \""
                                             << offered << "\"";
    }
    // A missing field has already returned above, so the button named here is the one that was
    // really pressed.
    if (!gone) return gone << " after pressing " << (button == IDOK ? "OK" : "Cancel");
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SaveListTo(const VornakProcess& vornak, const std::string& path) {
    if (auto ran = RunFileCommand(vornak, IDM_SAVE_LIST, path.c_str()); !ran) return ran;
    if (auto notice = ExpectMessageBox(vornak.info.dwProcessId, vornak.mainWindow, "Notice", kSavedText);
        !notice) {
        return notice << " after saving " << path;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult LoadListFrom(const VornakProcess& vornak, const std::string& path, int records,
                                        DWORD timeoutMs) {
    if (auto ran = RunFileCommand(vornak, IDM_LOAD_LIST, path.c_str(), timeoutMs); !ran) return ran;
    // Checked before the count, so a load the program refused is reported by the window it opened
    // and not as a wrong number of items.
    if (auto quiet = OnlyMainWindowLeft(vornak.info.dwProcessId, vornak.mainWindow); !quiet) {
        return quiet << " after loading " << path;
    }
    // Read once, without polling as AddConfiguration does: the list must already be complete by
    // this point.
    const int count = ComboCount(ConfigCombo(vornak));
    if (count != records) {
        return ::testing::AssertionFailure() << "after loading " << path << " the list holds " << count
                                             << " items, not " << records;
    }
    return ::testing::AssertionSuccess();
}
