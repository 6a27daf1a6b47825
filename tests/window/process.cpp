#include "tests/window/process.h"

#include "tests/window/controls.h"
#include "tests/window/find_window.h"
#include "tests/window/folders.h"
#include "tests/window/message_box.h"
#include "tests/window/watchdog.h"
#include "tests/window/wide_text.h"

namespace {

// Exit code given to a vornak.exe that the harness has to end itself.
constexpr UINT kTerminatedExitCode = 0xDEAD;

// Under Wine the first program of a session that needs the desktop starts the desktop process
// (explorer) and builds the font cache. A vornak.exe inside the job below would take the desktop
// process into the job and wait 10 s for it, so this process does it first, once.
void PrepareDesktop() {
    static const bool prepared = [] {
        GetDesktopWindow();
        HDC screen = GetDC(nullptr);
        SIZE size;
        GetTextExtentPoint32A(screen, "Vornak", 6, &size);
        ReleaseDC(nullptr, screen);
        return true;
    }();
    (void)prepared;
}

// Said after a program that ended before its window: whether the session can show windows at
// all, which tells a program that would not start from a session whose display or desktop is
// gone. Empty when this program makes one.
std::string WhetherThisProgramMakesWindows() {
    HWND probe = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (probe) {
        DestroyWindow(probe);
        return "";
    }
    return "; this test program cannot make a window either (error " + std::to_string(GetLastError()) +
           "): the session's display or desktop is not usable";
}

// Every vornak.exe the harness starts is put in this job. Closing the job's last handle, which
// the system does when this program ends in whatever way, ends whatever is left in it.
HANDLE VornakJob() {
    static HANDLE job = [] {
        HANDLE created = CreateJobObjectA(nullptr, nullptr);
        if (created) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
            limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        }
        return created;
    }();
    return job;
}

// The program under test, in the test program's folder: vornak.exe, or the build of it that
// VORNAK_TEST_PROGRAM names (such as the twin whose locals start as a pattern, not as zero).
std::string ProgramName() {
    char name[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA("VORNAK_TEST_PROGRAM", name, sizeof name);
    return length > 0 && length < sizeof name ? std::string(name, length) : std::string("vornak.exe");
}

::testing::AssertionResult StartFailed(VornakProcess& process, std::string* error, const std::string& why) {
    if (error) *error = why;
    StopVornak(process);
    return ::testing::AssertionFailure() << why;
}

}  // namespace

::testing::AssertionResult StartVornak(VornakProcess& process, const StartOptions& options, std::string* error) {
    process = VornakProcess{};
    if (error) error->clear();
    const WatchedStep step("starting vornak.exe and waiting for its window", kDefaultWaitMs + kSendTimeoutMs);
    PrepareDesktop();
    const std::string folder = TestProgramFolder();
    const std::string exe = folder + (options.program.empty() ? ProgramName() : options.program);
    const std::string caption = options.caption.empty() ? std::string("Vornak") : options.caption;
    if (GetFileAttributesA(exe.c_str()) == INVALID_FILE_ATTRIBUTES) return StartFailed(process, error, "there is no " + exe);
    std::string commandLine = "\"" + exe + "\"";
    if (!options.arguments.empty()) commandLine += " " + options.arguments;
    const std::string currentFolder = options.currentFolder.empty() ? folder : options.currentFolder;
    // Suspended until it is in the job, so not even a child of it can escape.
    BOOL created = FALSE;
    if (options.wideArguments.empty()) {
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        created = CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                                 currentFolder.c_str(), &startup, &process.info);
    } else {
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        std::wstring wideLine = L"\"" + Widen(exe) + L"\" " + options.wideArguments;
        created = CreateProcessW(Widen(exe).c_str(), &wideLine[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                                 Widen(currentFolder).c_str(), &startup, &process.info);
    }
    if (!created) {
        const std::string why = "CreateProcess(" + exe + ") failed with error " + std::to_string(GetLastError());
        process = VornakProcess{};
        return StartFailed(process, error, why);
    }
    AssignProcessToJobObject(VornakJob(), process.info.hProcess);
    ResumeThread(process.info.hThread);

    const DWORD pid = process.info.dwProcessId;
    bool ended = false;
    // Whether the window came or not is told apart below.
    static_cast<void>(WaitUntil([&] {
        ended = WaitForSingleObject(process.info.hProcess, 0) == WAIT_OBJECT_0;
        process.mainWindow = ended ? nullptr : FindDialog(pid, caption.c_str());
        return ended || process.mainWindow != nullptr;
    }));
    // The window is shown before the message loop starts; an answered message means it runs.
    if (process.mainWindow && SendTimed(process.mainWindow, WM_NULL, 0, 0)) return ::testing::AssertionSuccess();

    if (ended) {
        DWORD code = 0;
        GetExitCodeProcess(process.info.hProcess, &code);
        return StartFailed(process, error,
                           "vornak.exe ended with exit code " + std::to_string(code) + " before its window came" +
                               WhetherThisProgramMakesWindows());
    }
    if (HWND box = FindMessageBox(pid)) {
        return StartFailed(process, error,
                           "vornak.exe showed the message box \"" + CaptionOf(box) + "\" (" +
                               ReadText(GetDlgItem(box, kMessageBoxText)) + ") instead of its window");
    }
    if (process.mainWindow) {
        return StartFailed(process, error,
                           "the window \"" + caption + "\" came but the program did not answer messages within " +
                               Seconds(kSendTimeoutMs));
    }
    return StartFailed(process, error, "no window with caption \"" + caption + "\" within " + Seconds(kDefaultWaitMs));
}

void StopVornak(VornakProcess& process) {
    if (process.info.hProcess) {
        if (WaitForSingleObject(process.info.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process.info.hProcess, kTerminatedExitCode);
            const WatchedStep step("waiting for vornak.exe to end after TerminateProcess", kDefaultWaitMs);
            if (WaitForSingleObject(process.info.hProcess, kDefaultWaitMs) != WAIT_OBJECT_0) {
                ADD_FAILURE() << "vornak.exe (process " << process.info.dwProcessId << ") did not end within "
                              << Seconds(kDefaultWaitMs) << " of being terminated";
            }
        }
        CloseHandle(process.info.hProcess);
    }
    if (process.info.hThread) CloseHandle(process.info.hThread);
    process = VornakProcess{};
}

::testing::AssertionResult WaitForExit(VornakProcess& process, DWORD* exitCode, DWORD timeoutMs) {
    if (!process.info.hProcess) return ::testing::AssertionFailure() << "vornak.exe was not started";
    const WatchedStep step("waiting for vornak.exe to end by itself", timeoutMs);
    if (WaitForSingleObject(process.info.hProcess, timeoutMs) != WAIT_OBJECT_0) {
        return ::testing::AssertionFailure() << "vornak.exe still runs after " << Seconds(timeoutMs);
    }
    DWORD code = 0;
    GetExitCodeProcess(process.info.hProcess, &code);
    if (exitCode) *exitCode = code;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult NoStartedProcessLeft() {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
    if (QueryInformationJobObject(VornakJob(), JobObjectBasicAccountingInformation, &accounting, sizeof accounting,
                                  nullptr) &&
        accounting.ActiveProcesses != 0) {
        TerminateJobObject(VornakJob(), kTerminatedExitCode);
        return ::testing::AssertionFailure() << accounting.ActiveProcesses
                                             << " process(es) started by the test still run; ending them";
    }
    return ::testing::AssertionSuccess();
}

void EndEveryStartedProcess() {
    TerminateJobObject(VornakJob(), kTerminatedExitCode);
}
