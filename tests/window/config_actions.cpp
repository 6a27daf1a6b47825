#include "tests/window/config_actions.h"

#include <vector>

#include "res/resource.h"
#include "tests/window/controls.h"
#include "tests/window/file_dialog.h"
#include "tests/window/find_window.h"

namespace {

HWND ConfigCombo(const VornakProcess& vornak) { return GetDlgItem(vornak.mainWindow, IDC_CONFIG_COMBO); }

const char* FileDialogTitle(int command) { return command == IDM_SAVE_LIST ? kSaveDialogTitle : kLoadDialogTitle; }

}  // namespace

::testing::AssertionResult OpenAddDialog(const VornakProcess& vornak, HWND* dialog) {
    PostButtonClick(vornak.mainWindow, IDC_CONFIG_ADD);
    if (auto opened = WaitForDialog(vornak.info.dwProcessId, kAddDialogTitle, dialog); !opened) {
        return opened << " after pressing Add";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SubmitConfigurationName(const VornakProcess& vornak, const std::string& name) {
    HWND dialog = nullptr;
    if (auto opened = OpenAddDialog(vornak, &dialog); !opened) return opened;
    SetText(GetDlgItem(dialog, IDC_CONFIG_NAME), name);
    PostButtonClick(dialog, IDOK);
    // The window itself, not only its caption: a dialog is hidden before it is destroyed.
    if (!WaitUntil([&] { return !IsWindow(dialog); })) {
        return ::testing::AssertionFailure() << "the Add Configuration dialog was still open " << Seconds(kDefaultWaitMs)
                                             << " after OK with the name \"" << name << "\"";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult AddConfiguration(const VornakProcess& vornak, const std::string& name) {
    const int before = ComboCount(ConfigCombo(vornak));
    if (auto submitted = SubmitConfigurationName(vornak, name); !submitted) return submitted;
    if (auto done = WaitForPostedWork(vornak.mainWindow); !done) return done << " after adding \"" << name << "\"";
    const std::vector<HWND> dialogs = OpenDialogs(vornak.info.dwProcessId, vornak.mainWindow);
    if (!dialogs.empty()) {
        return ::testing::AssertionFailure() << "the name \"" << name << "\" was not taken: \""
                                             << CaptionOf(dialogs.front()) << "\" opened";
    }
    if (!WaitUntil([&] { return ComboCount(ConfigCombo(vornak)) == before + 1; })) {
        return ::testing::AssertionFailure() << "adding \"" << name << "\" left " << ComboCount(ConfigCombo(vornak))
                                             << " items in the list box, not " << before + 1;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult RunFileCommand(const VornakProcess& vornak, int command, const char* path, DWORD timeoutMs,
                                          std::chrono::steady_clock::time_point* pressedOk) {
    const char* title = FileDialogTitle(command);
    PostMenuCommand(vornak.mainWindow, command);
    if (auto answered = AnswerFileDialog(vornak.info.dwProcessId, title, path, timeoutMs, pressedOk); !answered) {
        return answered << " after File > " << (command == IDM_SAVE_LIST ? "Save" : "Load") << " Configuration List";
    }
    return WaitForDialogGone(vornak.info.dwProcessId, title, timeoutMs);
}
