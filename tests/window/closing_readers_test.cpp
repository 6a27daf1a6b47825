// Closing the main window while screen readers hold its controls' accessible objects and keep
// calling them: the program disconnects the objects it handed out as its controls go, so the
// readers get "disconnected" and the program's COM shutdown waits for none of them. It must end
// with 0 within a second of the close, every time.
#include <windows.h>
// oleacc.h needs the types of windows.h.
#include <oleacc.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "res/resource.h"
#include "res/row_control_ids.h"
#include "tests/window/harness.h"

namespace {

constexpr int kRounds = 50;
constexpr int kReaders = 4;
constexpr DWORD kExitAfterCloseMs = 1000;
constexpr DWORD kLateExitMs = 30000;

// One reader: takes the objects of a few named controls, says so, and calls them until they
// fail (the program has gone) or it is told to stop; then lets go of them.
struct ReaderJob {
    std::vector<HWND> controls;
    HANDLE holding = nullptr;  // manual-reset: set once every object is taken
    volatile LONG stop = 0;
    HRESULT firstFailure = S_OK;
};

DWORD WINAPI ReaderThread(void* parameter) {
    auto* job = static_cast<ReaderJob*>(parameter);
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    std::vector<IAccessible*> objects;
    for (HWND control : job->controls) {
        IAccessible* object = nullptr;
        if (SUCCEEDED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                                 reinterpret_cast<void**>(&object))) &&
            object) {
            objects.push_back(object);
        }
    }
    SetEvent(job->holding);
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    while (!job->stop && job->firstFailure == S_OK && !objects.empty()) {
        for (IAccessible* object : objects) {
            BSTR name = nullptr;
            const HRESULT result = object->get_accName(self, &name);
            SysFreeString(name);
            if (FAILED(result)) {
                job->firstFailure = result;
                break;
            }
        }
    }
    for (IAccessible* object : objects) object->Release();
    CoUninitialize();
    return 0;
}

TEST(ClosingReadersTest, ProgramEndsWithZeroWithinASecondOfTheCloseWhileReadersHoldItsObjects) {
    DWORD slowestExitMs = 0;
    int rounds = 0;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        VornakProcess process;
        std::string error;
        ASSERT_TRUE(StartVornak(process, {}, &error)) << error;
        // Each reader holds one row's check box, up-down and Copy button, and the first the list
        // too: no two readers share an object, so no proxy of this process is called by two
        // threads at once as the program goes. (With every reader holding the list, this test's
        // own process crashed inside Wine's COM once in some 2,800 rounds.)
        ReaderJob jobs[kReaders];
        HANDLE threads[kReaders] = {};
        for (int r = 0; r < kReaders; ++r) {
            const RowControlIds& row = kRowControlIds[r];
            for (int id : {row.rollCheck, row.countSpin, row.copy}) {
                jobs[r].controls.push_back(GetDlgItem(process.mainWindow, id));
            }
            if (r == 0) jobs[r].controls.push_back(GetDlgItem(process.mainWindow, IDC_CONFIG_COMBO));
            jobs[r].holding = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            threads[r] = CreateThread(nullptr, 0, ReaderThread, &jobs[r], 0, nullptr);
            ASSERT_NE(threads[r], nullptr) << "reader " << r;
            // One reader takes its objects at a time. Under Wine this test's own process crashed
            // twice in about 1,500 rounds (a call to address 0 or 0x30000; once seen before the
            // close), while four readers took their objects at once.
            EXPECT_TRUE(WaitUntil([&] { return WaitForSingleObject(jobs[r].holding, 0) == WAIT_OBJECT_0; }))
                << "reader " << r << " did not take its objects";
        }
        PostMessageA(process.mainWindow, WM_CLOSE, 0, 0);
        const DWORD closed = GetTickCount();
        DWORD exitCode = STILL_ACTIVE;
        if (!WaitForExit(process, &exitCode, kExitAfterCloseMs)) {
            // How long it takes after all, or that it does not end: which fault it is.
            const bool endedLater = WaitForExit(process, &exitCode, kLateExitMs);
            ADD_FAILURE() << "vornak.exe still ran 1 s after WM_CLOSE with " << kReaders << " readers holding objects; "
                          << (endedLater ? "it ended after " + std::to_string(GetTickCount() - closed) + " ms"
                                         : "it still ran after " + Seconds(kExitAfterCloseMs + kLateExitMs));
        }
        const DWORD exitMs = GetTickCount() - closed;
        if (exitMs > slowestExitMs) slowestExitMs = exitMs;
        ++rounds;
        EXPECT_EQ(exitCode, 0u) << "exit code 0x" << std::hex << exitCode;
        StopVornak(process);
        for (ReaderJob& job : jobs) job.stop = 1;
        EXPECT_EQ(WaitForMultipleObjects(kReaders, threads, TRUE, kDefaultWaitMs), WAIT_OBJECT_0)
            << "the readers did not let go within " << Seconds(kDefaultWaitMs);
        for (int r = 0; r < kReaders; ++r) {
            CloseHandle(threads[r]);
            CloseHandle(jobs[r].holding);
        }
        if (HasFailure()) break;
    }
    std::printf("closing with readers: %d rounds, the slowest exit %lu ms after WM_CLOSE (at most %lu ms)\n", rounds,
                static_cast<unsigned long>(slowestExitMs), static_cast<unsigned long>(kExitAfterCloseMs));
}

}  // namespace
