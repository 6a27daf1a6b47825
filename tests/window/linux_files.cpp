/*
 * Runs shell scripts on Wine's Linux side and makes and checks symbolic links. MakeSymbolicLink
 * goes through RunLinuxShell under Wine and calls CreateSymbolicLinkA elsewhere. The end of a
 * script is seen by a mark file of one fixed name, so two scripts must not run in the same folder
 * at once.
 */
#include "tests/window/linux_files.h"

#include <windows.h>

#include "tests/window/file_bytes.h"
#include "tests/window/wait.h"
#include "tests/window/watchdog.h"
#include "tests/window/wide_text.h"

namespace {
constexpr char kDoneMark[] = ".linux-side-done";
using UnixNameFn = char*(CDECL*)(LPCWSTR);
}  // namespace

bool RunningUnderWine() {
    // Wine's ntdll exports this function and Windows' does not.
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

::testing::AssertionResult RunLinuxShell(const std::string& folder, const std::string& script) {
    // Joined with no separator, so `folder` must end in one.
    const std::string mark = folder + kDoneMark;
    const std::string what = "waiting for the Linux shell to run: " + script;
    const WatchedStep step(what.c_str(), kDefaultWaitMs);
    // A mark left from an earlier run would end the wait below at once.
    DeleteFileA(mark.c_str());
    // `&&` leaves the mark only if the script succeeds, so a failing script shows up as a wait
    // that runs out. The mark's name is relative: it lands in `folder`, the shell's current
    // directory.
    std::string line = "Z:\\bin\\sh -c \"" + script + " && : > " + kDoneMark + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup, &started)) {
        return ::testing::AssertionFailure() << "could not start " << line << " (error " << GetLastError() << ")";
    }
    // Wine starts a Linux program with no process handle and leaves a thread "handle" in the
    // record that is none of the program's: it was seen to be the value of vornak.exe's process
    // handle, which closing it took from the test. Only a process handle comes with a thread's.
    if (started.hProcess) {
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
    }
    auto done = WaitUntil([&] { return GetFileAttributesA(mark.c_str()) != INVALID_FILE_ATTRIBUTES; });
    DeleteFileA(mark.c_str());
    if (!done) return done << " for " << line << " in " << folder;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult MakeSymbolicLink(const std::string& folder, const std::string& linkName,
                                            const std::string& target) {
    if (RunningUnderWine()) {
        std::string unixTarget = target;
        // The link stores this text as it is, and Linux separates with slashes: "sub\\a.txt"
        // becomes "sub/a.txt".
        for (char& c : unixTarget) c = c == '\\' ? '/' : c;
        return RunLinuxShell(folder, "ln -s '" + unixTarget + "' '" + linkName + "'");
    }
    const std::string link = folder + linkName;
    // Without the directory flag this makes a link to a file.
    if (!CreateSymbolicLinkA(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
        return ::testing::AssertionFailure() << "could not make the link " << link << " (error " << GetLastError()
                                             << "; Windows makes links with developer mode or the privilege only)";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult LinkLeadsTo(const std::string& link, const std::string& target) {
    // The probe names its target, so files probed under different paths hold different bytes. The
    // target's former content is lost.
    const std::string probe = "written into " + target;
    if (!WriteFileBytes(target, probe)) return ::testing::AssertionFailure() << "could not write " << target;
    const std::string read = ReadFileBytes(link);
    if (read == probe) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << link << " no longer leads to " << target << ": it reads \"" << read << "\"";
}

std::string UnixPathOf(const std::string& path) {
    const auto convert = reinterpret_cast<UnixNameFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    // Windows has no such export, hence the lookup at run time and the empty result.
    if (!convert) return std::string();
    char* unix = convert(Widen(path).c_str());
    if (!unix) return std::string();
    std::string text = unix;
    // Wine allocates the name on the process heap, so it is copied first and then freed there.
    HeapFree(GetProcessHeap(), 0, unix);
    return text;
}
