#include "tests/window/end_probe.h"

#include <string>

#include "tests/window/folders.h"
#include "tests/window/remote_load.h"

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
    bool loadedModule = false;
    if (auto loaded = LoadLibraryInto(process.info.hProcess, path, &loadedModule, kLoadWaitMs); !loaded) {
        return loaded << " (the end probe)";
    }
    if (!loadedModule || WaitForSingleObject(probe.loaded, 0) != WAIT_OBJECT_0) {
        return ::testing::AssertionFailure() << "vornak.exe did not load " << std::string(path.begin(), path.end());
    }
    return ::testing::AssertionSuccess();
}

bool LibrariesToldOfEnd(const EndProbe& probe) { return WaitForSingleObject(probe.ended, 0) == WAIT_OBJECT_0; }
