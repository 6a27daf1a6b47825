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

// Stops one thread of this process; true when it was running until now. GetThreadContext
// returns once the thread has really stopped, not merely been asked to.
bool StopThread(DWORD threadId) {
    HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, threadId);
    if (!thread) return false;
    const DWORD before = SuspendThread(thread);
    if (before != static_cast<DWORD>(-1)) {
        CONTEXT context = {};
        context.ContextFlags = CONTEXT_CONTROL;
        GetThreadContext(thread, &context);
    }
    CloseHandle(thread);
    return before == 0;
}

// Stops the threads COM runs to serve screen readers, and any other thread but this one and
// the one that ends the process, whose ID comes as the parameter.
DWORD WINAPI StopOtherThreads(void* endingThread) {
    const DWORD process = GetCurrentProcessId();
    const DWORD self = GetCurrentThreadId();
    const auto ending = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(endingThread));
    bool stoppedAny = true;
    for (int pass = 0; pass < kMaxStopPasses && stoppedAny; ++pass) {
        stoppedAny = false;
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
        if (snapshot == INVALID_HANDLE_VALUE) return 0;
        THREADENTRY32 entry = {};
        entry.dwSize = sizeof entry;
        for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
            if (entry.th32OwnerProcessID != process || entry.th32ThreadID == self ||
                entry.th32ThreadID == ending) {
                continue;
            }
            if (StopThread(entry.th32ThreadID)) stoppedAny = true;
        }
        CloseHandle(snapshot);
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
