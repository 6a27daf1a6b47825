/*
 * Launches a Linux program through CreateProcessA and returns at once; the result tells whether
 * the start worked, not how the program ended.
 */
#include "tests/window/linux_command.h"

#include <windows.h>

bool RunningUnderWine() {
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

::testing::AssertionResult StartLinuxCommand(std::string command, const std::string& folder) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // CreateProcessA takes a non-const command line, which the by-value `command` provides.
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup, &started)) {
        return ::testing::AssertionFailure() << "could not start " << command << " (error " << GetLastError() << ")";
    }
    if (started.hThread) CloseHandle(started.hThread);
    if (started.hProcess) CloseHandle(started.hProcess);
    return ::testing::AssertionSuccess();
}
