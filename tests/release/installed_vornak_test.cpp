// Checks of what the per-user setup made, run by installer_test.sh between its steps, each
// alone (--gtest_filter): the keys and files an install leaves, a document opened by the shell
// through the registered type, the interactive setup and uninstall as the player answers them
// (Vornak running, an older setup, a folder that holds files, the confirmation page), a command
// line run as typed, and the end of the uninstaller. The values come from the environment the
// script sets:
//   VORNAK_INSTALLED_VERSION  the version the Uninstall entry must name (or the setup run has)
//   VORNAK_INSTALLED_EXE      the program file (beside this one) the setup carried as vornak.exe
//   VORNAK_INSTALL_FOLDER     where Vornak is installed, when not the default folder (Windows path)
//   VORNAK_OWN_SHORTCUT       "no" when the Start menu's Vornak.lnk is the player's, not the setup's
//   VORNAK_DCF_DEFAULT        the user's default of .dcf, when another program's ("none": none)
//   VORNAK_DOCUMENT_FOLDER    where the shell test writes its document (Windows path)
//   VORNAK_SETUP              the setup program the interactive test runs (Windows path)
//   VORNAK_NEWER_VERSION      the version installed, newer than VORNAK_SETUP's
//   VORNAK_ANSWER             how a question is answered (yes or no; uninstall or cancel)
//   VORNAK_COMMAND_LINE       a command line to run as it is written, and
//   VORNAK_EXIT_CODE          the exit code it must end with
#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/config_record.h"
#include "res/resource.h"
#include "tests/support/config_records.h"
#include "tests/window/harness.h"
#include "tests/window/window_view.h"
#include "tests/window/wide_text.h"

namespace {

const wchar_t kClasses[] = L"Software\\Classes\\";
const wchar_t kProgId[] = L"Vornak.Configuration";
const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vornak";
const wchar_t kUninstallRoot[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// uninstall.exe runs the uninstaller from a folder of its own in TEMP, so that it can remove
// uninstall.exe once that has ended.
const wchar_t kUninstallerCopy[] = L"Un.exe";

// UTF-16 text in this program's code page, whole (Narrow takes a length, and gives nothing for none).
std::string Text(const std::wstring& text) { return Narrow(text.c_str(), static_cast<int>(text.size())); }

std::string Environment(const char* name) {
    char value[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

// A value with letters beyond ASCII (a folder's name), read as the system holds it, in UTF-16.
std::wstring WideEnvironment(const wchar_t* name) {
    wchar_t value[1024] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, static_cast<DWORD>(std::size(value)));
    return length > 0 && length < std::size(value) ? std::wstring(value, length) : std::wstring();
}

std::wstring KnownFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return std::wstring();
    return path;
}

std::wstring InstallFolder() {
    const std::wstring chosen = WideEnvironment(L"VORNAK_INSTALL_FOLDER");
    return chosen.empty() ? KnownFolder(CSIDL_LOCAL_APPDATA) + L"\\Programs\\Vornak" : chosen;
}

// One registry value as read: its type and its data (a string's without its terminator).
struct RegistryValue {
    bool exists = false;
    DWORD type = REG_NONE;
    std::wstring text;
    DWORD number = 0;
};

RegistryValue ReadValue(HKEY root, const std::wstring& key, const wchar_t* name) {
    RegistryValue value;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return value;
    BYTE data[2048] = {};
    DWORD size = sizeof data - sizeof(wchar_t);
    if (RegQueryValueExW(opened, name, nullptr, &value.type, data, &size) == ERROR_SUCCESS) {
        value.exists = true;
        if (value.type == REG_SZ) {
            value.text.assign(reinterpret_cast<const wchar_t*>(data), size / sizeof(wchar_t));
            while (!value.text.empty() && value.text.back() == L'\0') value.text.pop_back();
        } else if (value.type == REG_DWORD && size == sizeof(DWORD)) {
            value.number = *reinterpret_cast<const DWORD*>(data);
        }
    }
    RegCloseKey(opened);
    return value;
}

// The names of a key's values and of its subkeys, each list in the order the registry gives.
struct KeyContents {
    bool exists = false;
    std::vector<std::wstring> values, subkeys;
};

KeyContents ReadKey(HKEY root, const std::wstring& key) {
    KeyContents contents;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return contents;
    contents.exists = true;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = static_cast<DWORD>(std::size(name));
        if (RegEnumValueW(opened, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        contents.values.emplace_back(name, length);
    }
    for (DWORD i = 0;; ++i) {
        DWORD length = static_cast<DWORD>(std::size(name));
        if (RegEnumKeyExW(opened, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        contents.subkeys.emplace_back(name, length);
    }
    RegCloseKey(opened);
    return contents;
}

std::string Describe(const std::vector<std::wstring>& names) {
    std::string text;
    for (const std::wstring& name : names) text += (text.empty() ? "\"" : ", \"") + Text(name) + "\"";
    return "{" + text + "}";
}

void ExpectText(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& expected) {
    const RegistryValue value = ReadValue(root, key, name);
    const std::string where = Text(key) + " value \"" + Text(name ? name : L"(default)") + "\"";
    ASSERT_TRUE(value.exists) << "no " << where;
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ)) << where << " is no string";
    EXPECT_EQ(Text(value.text), Text(expected)) << where;
}

void ExpectNumber(HKEY root, const std::wstring& key, const wchar_t* name, DWORD expected) {
    const RegistryValue value = ReadValue(root, key, name);
    const std::string where = Text(key) + " value \"" + Text(name) + "\"";
    ASSERT_TRUE(value.exists) << "no " << where;
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_DWORD)) << where << " is no DWORD";
    EXPECT_EQ(value.number, expected) << where;
}

void ExpectNames(const KeyContents& key, const std::vector<std::wstring>& values,
                 const std::vector<std::wstring>& subkeys, const char* which) {
    ASSERT_TRUE(key.exists) << "no key " << which;
    EXPECT_EQ(Describe(key.values), Describe(values)) << "the values of " << which;
    EXPECT_EQ(Describe(key.subkeys), Describe(subkeys)) << "the subkeys of " << which;
}

std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

std::uint64_t FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The file a shell link points to, read through the shell's own IShellLink.
std::wstring ShortcutTarget(const std::wstring& link) {
    std::wstring target;
    const bool initialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    IShellLinkW* shellLink = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&shellLink)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            wchar_t path[MAX_PATH] = {};
            if (SUCCEEDED(file->Load(link.c_str(), STGM_READ)) &&
                SUCCEEDED(shellLink->GetPath(path, MAX_PATH, nullptr, 0))) {
                target = path;
            }
            file->Release();
        }
        shellLink->Release();
    }
    if (initialised) CoUninitialize();
    return target;
}

TEST(Installed, KeysAndFilesAreThoseOfThisVersion) {
    const std::string version = Environment("VORNAK_INSTALLED_VERSION");
    const std::string carried = Environment("VORNAK_INSTALLED_EXE");
    ASSERT_FALSE(version.empty() || carried.empty()) << "set VORNAK_INSTALLED_VERSION and VORNAK_INSTALLED_EXE";
    const std::wstring folder = InstallFolder();
    const std::wstring exe = folder + L"\\vornak.exe";
    const std::wstring uninstaller = folder + L"\\uninstall.exe";
    const std::wstring classes = kClasses;
    const std::wstring progId = classes + kProgId;

    // The files: the program as the setup carried it, byte for byte, and the uninstaller.
    bool exists = false;
    const std::string installed = ReadFileBytes(exe, &exists);
    ASSERT_TRUE(exists) << "no " << Text(exe);
    EXPECT_TRUE(installed == ReadFileBytes(TestProgramFolder() + carried))
        << Text(exe) << " is not the " << carried << " the setup carried";
    EXPECT_NE(GetFileAttributesW(uninstaller.c_str()), INVALID_FILE_ATTRIBUTES) << "no uninstall.exe";

    // The player's own shortcut of that name is left as it is (the script compares its bytes).
    const std::wstring shortcut =
        KnownFolder(CSIDL_PROGRAMS) + L"\\Vornak.lnk";
    if (Environment("VORNAK_OWN_SHORTCUT") != "no") {
        EXPECT_EQ(Text(ShortcutTarget(shortcut)), Text(exe))
            << "the Start menu shortcut " << Text(shortcut);
    }

    // The document type.
    ExpectNames(ReadKey(HKEY_CURRENT_USER, progId), {L""}, {L"DefaultIcon", L"shell"}, "the ProgID");
    ExpectText(HKEY_CURRENT_USER, progId, nullptr, L"Vornak configuration list");
    // The document icon by its resource ID, which the shell finds in the installed program.
    ExpectText(HKEY_CURRENT_USER, progId + L"\\DefaultIcon", nullptr,
               Quoted(exe) + L",-" + std::to_wstring(IDI_DOCUMENT));
    HICON large = nullptr;
    EXPECT_EQ(ExtractIconExW(exe.c_str(), -IDI_DOCUMENT, &large, nullptr, 1), 1u) << "no document icon in vornak.exe";
    if (large) DestroyIcon(large);
    ExpectNames(ReadKey(HKEY_CURRENT_USER, progId + L"\\shell"), {}, {L"open"}, "the ProgID's verbs");
    ExpectText(HKEY_CURRENT_USER, progId + L"\\shell\\open\\command", nullptr, Quoted(exe) + L" \"%1\"");
    // .dcf's default is Vornak's, or another program's that had it first.
    // "none": the default is another program's for the whole machine, so the user's classes have none.
    const std::string dcfDefault = Environment("VORNAK_DCF_DEFAULT");
    if (dcfDefault == "none") {
        EXPECT_FALSE(ReadValue(HKEY_CURRENT_USER, classes + L".dcf", nullptr).exists) << "the user's .dcf has a default";
    } else {
        ExpectText(HKEY_CURRENT_USER, classes + L".dcf", nullptr, dcfDefault.empty() ? std::wstring(kProgId) : Widen(dcfDefault));
    }
    ExpectText(HKEY_CURRENT_USER, classes + L".dcf\\OpenWithProgids", kProgId, L"");

    // The Uninstall entry, one of its name, with the values Windows' Apps list shows and runs.
    ExpectNames(ReadKey(HKEY_CURRENT_USER, kUninstallKey),
                {L"DisplayIcon", L"DisplayName", L"DisplayVersion", L"EstimatedSize", L"InstallLocation", L"MadeFolder",
                 L"MadeShortcut", L"NoModify", L"NoRepair", L"QuietUninstallString", L"UninstallString"},
                {}, "the Uninstall entry");
    ExpectText(HKEY_CURRENT_USER, kUninstallKey, L"DisplayName", L"Vornak");
    ExpectText(HKEY_CURRENT_USER, kUninstallKey, L"DisplayVersion", Widen(version));
    ExpectText(HKEY_CURRENT_USER, kUninstallKey, L"DisplayIcon", Quoted(exe) + L",0");
    ExpectText(HKEY_CURRENT_USER, kUninstallKey, L"InstallLocation", folder);
    ExpectText(HKEY_CURRENT_USER, kUninstallKey, L"UninstallString", Quoted(uninstaller));
    ExpectText(HKEY_CURRENT_USER, kUninstallKey, L"QuietUninstallString", Quoted(uninstaller) + L" /S");
    ExpectNumber(HKEY_CURRENT_USER, kUninstallKey, L"NoModify", 1);
    ExpectNumber(HKEY_CURRENT_USER, kUninstallKey, L"NoRepair", 1);
    // In KiB: the files the setup carries, each rounded up to a whole KiB.
    std::uint64_t kib = 0;
    for (const wchar_t* name : {L"\\vornak.exe", L"\\README.md", L"\\LICENSE", L"\\uninstall.exe"}) {
        kib += (FileSize(folder + name) + 1023) / 1024;
    }
    ExpectNumber(HKEY_CURRENT_USER, kUninstallKey, L"EstimatedSize", static_cast<DWORD>(kib));
    int entries = 0;
    for (const std::wstring& entry : ReadKey(HKEY_CURRENT_USER, kUninstallRoot).subkeys) {
        if (ReadValue(HKEY_CURRENT_USER, std::wstring(kUninstallRoot) + L"\\" + entry, L"DisplayName").text == L"Vornak") ++entries;
    }
    EXPECT_EQ(entries, 1) << "Uninstall entries named Vornak";
}

BOOL CALLBACK TakeVornakWindow(HWND window, LPARAM found) {
    if (!IsWindowVisible(window) || ClassNameOf(window) != "#32770" || CaptionOf(window) != "Vornak") return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// The main window of a Vornak that this program did not start, or null.
HWND FindAnyVornak() {
    HWND found = nullptr;
    EnumWindows(TakeVornakWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

TEST(ShellOpen, DocumentOpensInVornakWithItsFirstConfigurationSelected) {
    const std::string folder = Environment("VORNAK_DOCUMENT_FOLDER");
    ASSERT_FALSE(folder.empty()) << "set VORNAK_DOCUMENT_FOLDER";
    ASSERT_EQ(FindAnyVornak(), nullptr) << "a Vornak runs already";
    // A space and a letter beyond ASCII in the name, as a player's file may have them.
    const std::wstring document = Widen(folder) + L"\\Abend der W\u00fcrfel.dcf";
    const ConfigRecord first = MakeRecord("Sword and board", 3);
    const std::vector<ConfigRecord> records = {first, MakeRecord("Aardvark", 4), MakeRecord("zombie horde", 5)};
    ASSERT_TRUE(WriteFileBytes(document, FileImage(records)));

    // What a double-click does: the shell's "start" finds the program by the file's type.
    // Its output goes nowhere, so the Vornak it starts holds none of this program's outputs open
    // (under Wine, the pipe of the test run, which then would not end before Vornak does).
    std::wstring commandLine = L"cmd.exe /c start \"\" " + Quoted(document);
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE nowhere = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                 OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(nowhere, INVALID_HANDLE_VALUE) << "could not open NUL";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nowhere;
    PROCESS_INFORMATION start = {};
    const BOOL started =
        CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &start);
    const DWORD startError = GetLastError();
    CloseHandle(nowhere);
    ASSERT_TRUE(started) << "could not run start (error " << startError << ")";
    // With no program for the type, start waits on a message box; so it is given a while only.
    const bool returned = WaitForSingleObject(start.hProcess, kDefaultWaitMs) == WAIT_OBJECT_0;
    if (!returned) TerminateProcess(start.hProcess, 1);
    DWORD code = 0;
    GetExitCodeProcess(start.hProcess, &code);
    CloseHandle(start.hProcess);
    CloseHandle(start.hThread);
    ASSERT_TRUE(returned) << "start did not return within " << Seconds(kDefaultWaitMs)
                          << ": no program opens .dcf files";
    EXPECT_EQ(code, 0u) << "start's exit code";

    HWND vornak = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (vornak = FindAnyVornak()) != nullptr; }))
        << "no Vornak window came for " << Text(document);
    ASSERT_TRUE(WaitForConfigCount(vornak, 3));
    EXPECT_EQ(ConfigNames(vornak), (Names{"Aardvark", "Sword and board", "zombie horde"}));
    EXPECT_EQ(SelectedConfigName(vornak), "Sword and board") << "the file's first configuration is selected";
    EXPECT_EQ(DescribeRows(ReadRowsView(vornak)), DescribeRows(RowsOf(first))) << "and its rows are shown";
    // Vornak stays open: the setup run next must find it running.
}

// Closes the Vornak the shell opened, as its close box does, and waits until it has ended.
TEST(ShellOpen, OpenedVornakCloses) {
    HWND vornak = FindAnyVornak();
    ASSERT_NE(vornak, nullptr) << "no Vornak runs";
    DWORD pid = 0;
    GetWindowThreadProcessId(vornak, &pid);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    ASSERT_NE(process, nullptr) << "could not open process " << pid;
    PostMessageW(vornak, WM_CLOSE, 0, 0);
    const bool ended = WaitForSingleObject(process, kDefaultWaitMs) == WAIT_OBJECT_0;
    CloseHandle(process);
    EXPECT_TRUE(ended) << "Vornak still runs " << Seconds(kDefaultWaitMs) << " after WM_CLOSE";
}

// A wizard of process `pid` whose caption starts with `caption` ("Vornak 1.0.1 Setup", which goes
// on with the page's name), once it shows and `ready` holds of it. The first window of a setup
// comes after it has unpacked itself, which a busy machine can make slow: hence the longer bound.
constexpr DWORD kWizardComesMs = 30000;
::testing::AssertionResult WaitForWizard(DWORD pid, const std::string& caption, HWND* wizard,
                                         const std::function<bool(HWND)>& ready = nullptr) {
    *wizard = nullptr;
    return WaitUntil(
               [&] {
                   for (HWND window : TopLevelWindows(pid, false)) {
                       if (CaptionOf(window).compare(0, caption.size(), caption) == 0) *wizard = window;
                   }
                   return *wizard != nullptr && (!ready || ready(*wizard));
               },
               kWizardComesMs)
           << "no window \"" << caption << "\" came";
}

// The interactive setup, started while Vornak runs, says to close Vornak before it writes
// anything; cancelled there, it ends with a failure code.
TEST(InteractiveSetup, AsksToCloseRunningVornak) {
    const std::string setup = Environment("VORNAK_SETUP");
    const std::string version = Environment("VORNAK_INSTALLED_VERSION");
    ASSERT_FALSE(setup.empty() || version.empty()) << "set VORNAK_SETUP and VORNAK_INSTALLED_VERSION";
    ASSERT_NE(FindAnyVornak(), nullptr) << "Vornak must run for this test";
    std::string commandLine = "\"" + setup + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        << "could not start " << setup << " (error " << GetLastError() << ")";
    const DWORD pid = info.dwProcessId;
    struct Ender {
        PROCESS_INFORMATION& info;
        ~Ender() {
            if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info.hProcess, 1);
            CloseHandle(info.hProcess);
            CloseHandle(info.hThread);
        }
    } ender{info};

    HWND wizard = nullptr;
    ASSERT_TRUE(WaitForWizard(pid, "Vornak " + version + " Setup", &wizard));
    // The folder page comes first; its default button installs.
    ASSERT_TRUE(WaitUntil([&] { return ReadText(GetDlgItem(wizard, IDOK)) == "&Install"; }))
        << "the setup's button reads \"" << ReadText(GetDlgItem(wizard, IDOK)) << "\"";
    PostButtonClick(wizard, IDOK);
    MessageBoxSeen seen;
    ASSERT_TRUE(AnswerMessageBox(pid, IDCANCEL, &seen));
    EXPECT_EQ(seen.text, "Vornak is running. Close Vornak, then press Retry.");
    EXPECT_TRUE(seen.hasCancel);
    // Cancelled there, the setup has stopped: it can only be left, by its Cancel button.
    HWND next = GetDlgItem(wizard, IDOK);
    HWND cancel = GetDlgItem(wizard, IDCANCEL);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowEnabled(next) && IsWindowEnabled(cancel); }))
        << "the setup's buttons: \"" << ReadText(next) << "\" " << (IsWindowEnabled(next) ? "enabled" : "disabled")
        << ", \"" << ReadText(cancel) << "\" " << (IsWindowEnabled(cancel) ? "enabled" : "disabled");
    PostButtonClick(wizard, IDCANCEL);
    ASSERT_EQ(WaitForSingleObject(info.hProcess, kDefaultWaitMs), WAIT_OBJECT_0) << "the setup did not end";
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    EXPECT_EQ(code, 2u) << "the setup's exit code";
}

// A program this test starts, ended when the test is (it may wait on a message box).
struct StartedProgram {
    PROCESS_INFORMATION info = {};
    bool started = false;
    explicit StartedProgram(std::wstring commandLine) {
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        started = CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info) != 0;
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;
    ~StartedProgram() {
        if (!started) return;
        if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info.hProcess, 1);
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
    }
    ::testing::AssertionResult EndsWith(DWORD expected, DWORD timeoutMs = kDefaultWaitMs) const {
        if (WaitForSingleObject(info.hProcess, timeoutMs) != WAIT_OBJECT_0) {
            return ::testing::AssertionFailure() << "it did not end within " << Seconds(timeoutMs);
        }
        DWORD code = 0;
        GetExitCodeProcess(info.hProcess, &code);
        if (code != expected) return ::testing::AssertionFailure() << "it ended with exit code " << code << ", not " << expected;
        return ::testing::AssertionSuccess();
    }
};

// The id of a process that `parent` started, or 0.
DWORD ChildOf(DWORD parent) {
    DWORD child = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !child; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID == parent) child = entry.th32ProcessID;
    }
    CloseHandle(snapshot);
    return child;
}

BOOL CALLBACK TakeControl(HWND window, LPARAM wanted) {
    auto* found = reinterpret_cast<std::pair<int, HWND>*>(wanted);
    if (GetDlgCtrlID(window) != found->first) return TRUE;
    found->second = window;
    return FALSE;
}

// The control of that ID anywhere inside `window` (a wizard's page is a dialog inside it), or null.
HWND FindControl(HWND window, int id) {
    std::pair<int, HWND> found(id, nullptr);
    EnumChildWindows(window, TakeControl, reinterpret_cast<LPARAM>(&found));
    return found.second;
}

// Leaves a setup's wizard by its Cancel button, says yes when it asks whether to quit, and
// expects it to end with the code of a cancelled setup.
void CancelSetup(const StartedProgram& run, HWND wizard) {
    PostButtonClick(wizard, IDCANCEL);
    ASSERT_TRUE(WaitUntil([&] {
        if (HWND box = FindMessageBox(run.info.dwProcessId)) PostMessageW(box, WM_COMMAND, IDYES, 0);
        return WaitForSingleObject(run.info.hProcess, 0) == WAIT_OBJECT_0;
    })) << "the setup did not end when cancelled";
    EXPECT_TRUE(run.EndsWith(1)) << "the cancelled setup";
}

// The interactive setup given a folder that holds the player's files says that Vornak goes into
// a folder of its own inside it; cancelled there, it stays on the folder page, and it ends when
// left, having written nothing (the script compares the prefix).
TEST(InteractiveSetup, TakenFolderGetsAFolderOfItsOwn) {
    const std::string setup = Environment("VORNAK_SETUP");
    const std::wstring chosen = WideEnvironment(L"VORNAK_INSTALL_FOLDER");
    const std::string version = Environment("VORNAK_INSTALLED_VERSION");
    ASSERT_FALSE(setup.empty() || chosen.empty() || version.empty())
        << "set VORNAK_SETUP, VORNAK_INSTALL_FOLDER and VORNAK_INSTALLED_VERSION";
    StartedProgram run(Quoted(Widen(setup)));
    ASSERT_TRUE(run.started) << "could not start " << setup << " (error " << GetLastError() << ")";
    const DWORD pid = run.info.dwProcessId;
    HWND wizard = nullptr;
    ASSERT_TRUE(WaitForWizard(pid, "Vornak " + version + " Setup", &wizard));
    // The folder page's field (NSIS's IDC_DIR), typed into as the player would.
    constexpr int kFolderField = 1019;
    HWND field = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (field = FindControl(wizard, kFolderField)) != nullptr; }))
        << "the setup shows no folder field";
    SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(chosen.c_str()));
    PostButtonClick(wizard, IDOK);
    MessageBoxSeen seen;
    ASSERT_TRUE(AnswerMessageBox(pid, IDCANCEL, &seen));
    const std::string folder = Text(chosen);
    EXPECT_EQ(seen.text, folder + " holds files of its own. Vornak goes into a folder of its own inside it:\n" + folder +
                             "\\Vornak");
    EXPECT_TRUE(seen.hasOk && seen.hasCancel) << "the player can go on or choose again";
    // Still on the folder page, with the folder as typed.
    ASSERT_TRUE(WaitUntil([&] { return ReadText(GetDlgItem(wizard, IDOK)) == "&Install" && IsWindowEnabled(field); }))
        << "the setup left its folder page";
    EXPECT_EQ(ReadText(field), folder);
    CancelSetup(run, wizard);
}

// Runs VORNAK_COMMAND_LINE as it is written, as a command prompt would (the script's `wine`
// quotes an argument with a space whole, and a setup reads only an unquoted /D=), and expects
// VORNAK_EXIT_CODE.
TEST(CommandLine, EndsWithItsExitCode) {
    const std::wstring commandLine = WideEnvironment(L"VORNAK_COMMAND_LINE");
    const std::string expected = Environment("VORNAK_EXIT_CODE");
    ASSERT_FALSE(commandLine.empty() || expected.empty()) << "set VORNAK_COMMAND_LINE and VORNAK_EXIT_CODE";
    const std::string shown = Text(commandLine);
    StartedProgram run(commandLine);
    ASSERT_TRUE(run.started) << "could not run " << shown << " (error " << GetLastError() << ")";
    EXPECT_TRUE(run.EndsWith(static_cast<DWORD>(std::stoul(expected)), 60000)) << shown;
}

// A Vornak the script started from the installed folder has its window.
TEST(RunningVornak, WindowCame) {
    EXPECT_TRUE(WaitUntil([] { return FindAnyVornak() != nullptr; })) << "no Vornak window came";
}

// The uninstaller's wizard, once uninstall.exe has started it, with its first page shown.
::testing::AssertionResult WaitForUninstaller(const StartedProgram& uninstall, const std::string& version,
                                              DWORD* uninstaller, HWND* wizard) {
    if (!WaitUntil([&] { return (*uninstaller = ChildOf(uninstall.info.dwProcessId)) != 0; })) {
        return ::testing::AssertionFailure() << "uninstall.exe started no uninstaller";
    }
    if (::testing::AssertionResult came = WaitForWizard(*uninstaller, "Vornak " + version + " Uninstall", wizard); !came) {
        return came;
    }
    if (!WaitUntil([&] { return ReadText(GetDlgItem(*wizard, IDOK)) == "&Uninstall"; })) {
        return ::testing::AssertionFailure() << "the uninstaller's button reads \"" << ReadText(GetDlgItem(*wizard, IDOK)) << "\"";
    }
    return ::testing::AssertionSuccess();
}

// The interactive uninstall, confirmed while Vornak runs, asks to close Vornak before it removes
// anything; cancelled there, it can only be left, and uninstall.exe ends with the failure code.
TEST(InteractiveUninstall, AsksToCloseRunningVornak) {
    const std::string version = Environment("VORNAK_INSTALLED_VERSION");
    ASSERT_FALSE(version.empty()) << "set VORNAK_INSTALLED_VERSION";
    ASSERT_NE(FindAnyVornak(), nullptr) << "Vornak must run for this test";
    StartedProgram uninstall(Quoted(InstallFolder() + L"\\uninstall.exe"));
    ASSERT_TRUE(uninstall.started) << "could not start uninstall.exe (error " << GetLastError() << ")";
    DWORD uninstaller = 0;
    HWND wizard = nullptr;
    ASSERT_TRUE(WaitForUninstaller(uninstall, version, &uninstaller, &wizard));
    PostButtonClick(wizard, IDOK);
    MessageBoxSeen seen;
    ASSERT_TRUE(AnswerMessageBox(uninstaller, IDCANCEL, &seen));
    EXPECT_EQ(seen.text, "Vornak is running. Close Vornak, then press Retry.");
    EXPECT_TRUE(seen.hasCancel);
    HWND next = GetDlgItem(wizard, IDOK);
    HWND cancel = GetDlgItem(wizard, IDCANCEL);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowEnabled(next) && IsWindowEnabled(cancel); }))
        << "the uninstaller's buttons: \"" << ReadText(next) << "\" " << (IsWindowEnabled(next) ? "enabled" : "disabled")
        << ", \"" << ReadText(cancel) << "\" " << (IsWindowEnabled(cancel) ? "enabled" : "disabled");
    PostButtonClick(wizard, IDCANCEL);
    EXPECT_TRUE(uninstall.EndsWith(2)) << "uninstall.exe";
}

// The interactive uninstall as the player goes through it, its confirmation page answered by
// VORNAK_ANSWER: "uninstall": Uninstall, then Close, and uninstall.exe ends with 0; "cancel":
// Cancel, and it ends with 1 (the script compares the prefix with the one before).
TEST(InteractiveUninstall, ConfirmedOrCancelled) {
    const std::string version = Environment("VORNAK_INSTALLED_VERSION");
    const std::string answer = Environment("VORNAK_ANSWER");
    ASSERT_FALSE(version.empty()) << "set VORNAK_INSTALLED_VERSION";
    ASSERT_TRUE(answer == "uninstall" || answer == "cancel") << "set VORNAK_ANSWER to uninstall or cancel";
    StartedProgram uninstall(Quoted(InstallFolder() + L"\\uninstall.exe"));
    ASSERT_TRUE(uninstall.started) << "could not start uninstall.exe (error " << GetLastError() << ")";
    DWORD uninstaller = 0;
    HWND wizard = nullptr;
    ASSERT_TRUE(WaitForUninstaller(uninstall, version, &uninstaller, &wizard));
    if (answer == "cancel") {
        PostButtonClick(wizard, IDCANCEL);
        EXPECT_TRUE(uninstall.EndsWith(1)) << "the cancelled uninstall.exe";
        return;
    }
    PostButtonClick(wizard, IDOK);
    ASSERT_TRUE(WaitUntil([&] {
        HWND close = GetDlgItem(wizard, IDOK);
        return ReadText(close) == "&Close" && IsWindowEnabled(close);
    })) << "the uninstaller did not finish; its button reads \"" << ReadText(GetDlgItem(wizard, IDOK)) << "\"";
    PostButtonClick(wizard, IDOK);
    EXPECT_TRUE(uninstall.EndsWith(0)) << "uninstall.exe";
}

// An older setup, started where a newer Vornak is installed, says which version is there before
// it shows its folder page. VORNAK_ANSWER "no": it stops with its code; "yes": it goes on to its
// folder page, where it is cancelled.
TEST(InteractiveSetup, OlderSetupSaysWhichVersionIsInstalled) {
    const std::string setup = Environment("VORNAK_SETUP");
    const std::string older = Environment("VORNAK_INSTALLED_VERSION");
    const std::string newer = Environment("VORNAK_NEWER_VERSION");
    const std::string answer = Environment("VORNAK_ANSWER");
    ASSERT_FALSE(setup.empty() || older.empty() || newer.empty()) << "set VORNAK_SETUP, VORNAK_INSTALLED_VERSION and VORNAK_NEWER_VERSION";
    ASSERT_TRUE(answer == "yes" || answer == "no") << "set VORNAK_ANSWER to yes or no";
    StartedProgram run(Quoted(Widen(setup)));
    ASSERT_TRUE(run.started) << "could not start " << setup << " (error " << GetLastError() << ")";
    const DWORD pid = run.info.dwProcessId;
    MessageBoxSeen seen;
    ASSERT_TRUE(AnswerMessageBox(pid, answer == "yes" ? IDYES : IDNO, &seen));
    EXPECT_EQ(seen.text, "Vornak " + newer + " is installed, which is newer than this setup's " + older +
                             ".\n\nReplace it with Vornak " + older + "?");
    EXPECT_TRUE(seen.hasYes && seen.hasNo) << "the player can go on or stop";
    if (answer == "no") {
        EXPECT_TRUE(run.EndsWith(3)) << "the setup";
        return;
    }
    HWND wizard = nullptr;
    ASSERT_TRUE(WaitForWizard(pid, "Vornak " + older + " Setup", &wizard,
                              [](HWND shown) { return ReadText(GetDlgItem(shown, IDOK)) == "&Install"; }))
        << "the setup did not go on to its folder page";
    CancelSetup(run, wizard);
}

// Waits until the uninstaller has ended: once uninstall.exe has, it goes on to remove that file
// and the folders.
TEST(Uninstaller, CopyInTempHasEnded) {
    auto copyRuns = [] {
        bool found = false;
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        if (snapshot == INVALID_HANDLE_VALUE) return true;
        PROCESSENTRY32W entry = {};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry)) {
            found = lstrcmpiW(entry.szExeFile, kUninstallerCopy) == 0;
        }
        CloseHandle(snapshot);
        return found;
    };
    EXPECT_TRUE(WaitUntil([&] { return !copyRuns(); })) << "the uninstaller still runs";
}

}  // namespace
