#include "app/process_end.h"

#include <tlhelp32.h>

namespace {

// How long the end waits for the other threads to stop. A thread that is ending by itself as it
// is suspended never reports that it has stopped, so the wait has a bound, and the process ends
// after it whatever the other threads are doing.
constexpr DWORD kStopWaitMs = 250;

// Enough passes for threads that start while the others are being stopped; each pass stops
// every thread it finds, so a pass that finds only stopped threads is the last.
constexpr int kMaxStopPasses = 16;

// The threads asked to stop in one go before the wait for each; more go in further goes.
constexpr int kThreadsPerGo = 64;

// Waits until each suspended thread has really stopped (GetThreadContext returns only then),
// and lets go of the handles.
void WaitUntilStopped(HANDLE* threads, int count) {
    for (int i = 0; i < count; ++i) {
        CONTEXT context = {};
        context.ContextFlags = CONTEXT_CONTROL;
        GetThreadContext(threads[i], &context);
        CloseHandle(threads[i]);
    }
}

// Stops the threads COM runs to serve screen readers, and any other thread but this one and
// the one that ends the process, whose ID comes as the parameter. Every thread found is asked
// to stop before the wait for any of them, so one that is slow to stop holds up no other.
DWORD WINAPI StopOtherThreads(void* endingThread) {
    const DWORD process = GetCurrentProcessId();
    const DWORD self = GetCurrentThreadId();
    const auto ending = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(endingThread));
    bool stoppedAny = true;
    for (int pass = 0; pass < kMaxStopPasses && stoppedAny; ++pass) {
        stoppedAny = false;
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
        if (snapshot == INVALID_HANDLE_VALUE) return 0;
        HANDLE suspended[kThreadsPerGo];
        int count = 0;
        THREADENTRY32 entry = {};
        entry.dwSize = sizeof entry;
        for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
            if (entry.th32OwnerProcessID != process || entry.th32ThreadID == self ||
                entry.th32ThreadID == ending) {
                continue;
            }
            HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, entry.th32ThreadID);
            if (!thread) continue;
            const DWORD before = SuspendThread(thread);
            if (before == static_cast<DWORD>(-1)) {
                CloseHandle(thread);
                continue;
            }
            if (before == 0) stoppedAny = true;
            suspended[count++] = thread;
            if (count == kThreadsPerGo) {
                WaitUntilStopped(suspended, count);
                count = 0;
            }
        }
        CloseHandle(snapshot);
        WaitUntilStopped(suspended, count);
    }
    return 0;
}

}  // namespace

// Ending a process kills its other threads wherever they are. Under Wine that can be inside one
// of Wine's own locks: COM's threads still answering a screen reader's calls (even with
// "disconnected") often are, and the thread that ends the process then waits for that lock
// forever, to finish the reader's last pipe read on their behalf. A suspended thread has stopped
// outside those locks, so once every other thread is suspended the end cannot wait on them. The
// end skips the libraries' detach, which would wait on locks a stopped thread might hold; the
// program keeps nothing that needs it, and COM is shut down before.
void EndProcess(UINT exitCode) {
    // The stopping runs on a thread of its own, so that this one can stop waiting for it.
    void* ending = reinterpret_cast<void*>(static_cast<UINT_PTR>(GetCurrentThreadId()));
    if (HANDLE stopper = CreateThread(nullptr, 0, StopOtherThreads, ending, 0, nullptr)) {
        WaitForSingleObject(stopper, kStopWaitMs);
        CloseHandle(stopper);
    }
    TerminateProcess(GetCurrentProcess(), exitCode);
    ExitProcess(exitCode);  // not reached: TerminateProcess ends this thread too
}
