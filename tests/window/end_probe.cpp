#include "tests/window/end_probe.h"

#include <string>

#include "tests/window/folders.h"

namespace {

constexpr DWORD kLoadWaitMs = 10000;

HANDLE ProbeEvent(DWORD pid, const char* what) {
    const std::string name = "VornakEndProbe-" + std::to_string(pid) + "-" + what;
    return CreateEventA(nullptr, TRUE, FALSE, name.c_str());
}

}  // namespace

EndProbe::~EndProbe() {
    if (loaded) CloseHandle(loaded);
    if (ended) CloseHandle(ended);
}

::testing::AssertionResult LoadEndProbe(const VornakProcess& process, EndProbe& probe) {
    const DWORD pid = process.info.dwProcessId;
    probe.loaded = ProbeEvent(pid, "loaded");
    probe.ended = ProbeEvent(pid, "ended");
    if (!probe.loaded || !probe.ended) return ::testing::AssertionFailure() << "no events for the end probe";

    const std::wstring path = [] {
        const std::string narrow = TestProgramFolder() + "vornak_test_end_probe.dll";
        return std::wstring(narrow.begin(), narrow.end());
    }();
    const SIZE_T bytes = (path.size() + 1) * sizeof(wchar_t);
    void* remotePath = VirtualAllocEx(process.info.hProcess, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!remotePath) return ::testing::AssertionFailure() << "no memory in vornak.exe for the probe's path";
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    // kernel32 lies at the same address in every process of a session, and LoadLibraryW takes
    // one pointer as a thread's start does.
    const auto load = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "LoadLibraryW")));
    HANDLE thread = nullptr;
    if (!WriteProcessMemory(process.info.hProcess, remotePath, path.c_str(), bytes, nullptr)) {
        result = ::testing::AssertionFailure() << "could not write the probe's path into vornak.exe";
    } else if (!(thread = CreateRemoteThread(process.info.hProcess, nullptr, 0, load, remotePath, 0, nullptr))) {
        result = ::testing::AssertionFailure() << "no thread in vornak.exe to load the probe (error " << GetLastError() << ")";
    } else if (WaitForSingleObject(thread, kLoadWaitMs) != WAIT_OBJECT_0) {
        result = ::testing::AssertionFailure() << "the probe did not load within " << kLoadWaitMs / 1000 << " s";
    } else if (WaitForSingleObject(probe.loaded, 0) != WAIT_OBJECT_0) {
        result = ::testing::AssertionFailure() << "vornak.exe did not load " << std::string(path.begin(), path.end());
    }
    if (thread) CloseHandle(thread);
    if (result) VirtualFreeEx(process.info.hProcess, remotePath, 0, MEM_RELEASE);
    return result;
}

bool LibrariesToldOfEnd(const EndProbe& probe) { return WaitForSingleObject(probe.ended, 0) == WAIT_OBJECT_0; }
