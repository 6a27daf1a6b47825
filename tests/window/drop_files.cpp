#include "tests/window/drop_files.h"

#include <windows.h>
#include <shlobj.h>

#include <cstring>

#include "tests/window/wait.h"
#include "tests/window/watchdog.h"

std::string DropFilesBlock(const std::vector<std::wstring>& paths, std::size_t bytes) {
    // The header, then each name with its NUL, then one more NUL.
    std::wstring names;
    for (const std::wstring& path : paths) names += path + L'\0';
    names += L'\0';
    DROPFILES header = {};
    header.pFiles = sizeof header;
    header.fWide = TRUE;
    const std::size_t used = sizeof header + names.size() * sizeof(wchar_t);
    std::string block(bytes > used ? bytes : used, '\0');
    std::memcpy(&block[0], &header, sizeof header);
    std::memcpy(&block[sizeof header], names.data(), names.size() * sizeof(wchar_t));
    return block;
}

::testing::AssertionResult PostDroppedFiles(const VornakProcess& vornak, const std::vector<std::wstring>& paths) {
    const std::string block = DropFilesBlock(paths);
    // Under Wine a call on another process's memory or threads waits, without a bound, for that
    // process to run it.
    const WatchedStep step("writing a drop into vornak.exe's memory", kDefaultWaitMs);

    // A fixed block, which GlobalLock and DragQueryFile take as an HDROP. The program finishes
    // it (DragFinish cannot free memory of this kind; it ends with the process).
    void* remote = VirtualAllocEx(vornak.info.hProcess, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!remote) return ::testing::AssertionFailure() << "VirtualAllocEx failed with error " << GetLastError();
    SIZE_T written = 0;
    if (!WriteProcessMemory(vornak.info.hProcess, remote, block.data(), block.size(), &written) ||
        written != block.size()) {
        return ::testing::AssertionFailure() << "WriteProcessMemory failed with error " << GetLastError();
    }
    if (!PostMessageW(vornak.mainWindow, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0)) {
        return ::testing::AssertionFailure() << "posting WM_DROPFILES failed with error " << GetLastError();
    }
    return ::testing::AssertionSuccess();
}
