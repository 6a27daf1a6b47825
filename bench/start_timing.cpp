// How long the program takes from its start until its window waits for input: each program named
// on the command line (default: vornak.exe beside this one) is started in turn, round after
// round, so that what the machine does meanwhile falls on all of them alike. A start ends when the
// process has its main window and waits for a message (WaitForInputIdle); the window
// is then closed and the next program starts once this one has ended. Prints each program's
// median and best start in milliseconds.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 15;
constexpr DWORD kStartLimitMs = 30000;
constexpr DWORD kExitLimitMs = 30000;
constexpr wchar_t kCaption[] = L"Vornak";

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct WindowSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindProcessWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t caption[64] = {};
    GetWindowTextW(window, caption, 64);
    if (owner != search->processId || lstrcmpW(caption, kCaption) != 0) return TRUE;
    search->found = window;
    return FALSE;
}

// One start of `program`: its time in milliseconds, or a negative number when it did not come up
// (the reason is printed).
double TimeOneStart(const std::wstring& program) {
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    const double start = NowMs();
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "start_timing: could not start %ls (error %lu)\n", program.c_str(), GetLastError());
        return -1;
    }
    // The window first, then the first wait for a message: Wine may report the process idle
    // before it has made its window.
    WindowSearch search = {process.dwProcessId, nullptr};
    DWORD idle = WAIT_TIMEOUT;
    for (;;) {
        EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            idle = WaitForInputIdle(process.hProcess, kStartLimitMs);
            break;
        }
        if (NowMs() - start > kStartLimitMs || WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0) break;
    }
    const double elapsed = NowMs() - start;
    double result = elapsed;
    if (idle != 0) {
        std::fprintf(stderr, "start_timing: %ls %s\n", program.c_str(),
                     search.found ? "did not wait for input within 30 s" : "made no window within 30 s");
        result = -1;
    }
    if (search.found) PostMessageW(search.found, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, kExitLimitMs) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "start_timing: %ls did not end within 30 s of its window's close\n", program.c_str());
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, kExitLimitMs);
        result = -1;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

// Where the file name starts in `path`, after its folder.
std::wstring::size_type NameStart(const std::wstring& path) {
    const std::wstring::size_type slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? 0 : slash + 1;
}

std::wstring BesideThisProgram(const wchar_t* name) {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring self(path, length);
    return self.substr(0, NameStart(self)) + name;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::wstring> programs(argv + 1, argv + argc);
    if (programs.empty()) programs.push_back(BesideThisProgram(L"vornak.exe"));
    std::vector<std::vector<double>> times(programs.size());
    // A first start of each, not counted, brings the libraries into the file cache.
    for (const std::wstring& program : programs) {
        if (TimeOneStart(program) < 0) return 1;
    }
    for (int round = 0; round < kRounds; ++round) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            const double ms = TimeOneStart(programs[p]);
            if (ms < 0) return 1;
            times[p].push_back(ms);
        }
    }
    for (std::size_t p = 0; p < programs.size(); ++p) {
        std::vector<double>& t = times[p];
        std::sort(t.begin(), t.end());
        const wchar_t* name = programs[p].c_str() + NameStart(programs[p]);
        std::printf("start timing: %ls: median %.1f ms, best %.1f ms over %d starts\n", name, t[t.size() / 2],
                    t.front(), kRounds);
    }
    return 0;
}
