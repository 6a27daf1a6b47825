// What a process holds, as the leak guards measure it under Wine, where GetProcessHandleCount
// answers 0 and PrivateUsage stays 0: its kernel handles read from the system handle list, and
// its memory as PagefileUsage, which follows the process's anonymous memory.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct HandleCensus {
    bool read = false;
    int handles = 0;  // every kernel handle of the process but the MRU keys
    int mruKeys = 0;  // the file dialog's LastVisitedMRU keys, one per confirmed dialog under Wine
    std::vector<std::string> kinds;  // "type name" of each counted handle, for a failure message
};

// The process's handles from the system handle list, each looked at through a duplicate.
HandleCensus CountHandles(HANDLE process, DWORD processId);
// Memory the process has committed for itself, in bytes; 0 when it cannot be read.
SIZE_T PrivateBytes(HANDLE process);
// A size in KiB, rounded, as "12 KiB"; a change of size with its sign, as "+3 KiB".
std::string KiB(SIZE_T bytes);
std::string SignedKiB(SIZE_T before, SIZE_T after);
// The process's threads, -1 when they cannot be counted. COM answers calls from other processes
// on threads of its own, which end a while after the calls stop: memory measured before they
// have ended counts their stacks.
int CountThreads(DWORD processId);
// The threads of a process at one moment, each with a handle to wait on (closed with it).
struct ProcessThreads {
    std::vector<DWORD> ids;
    std::vector<HANDLE> handles;
    ProcessThreads() = default;
    ProcessThreads(const ProcessThreads&) = delete;
    ProcessThreads& operator=(const ProcessThreads&) = delete;
    ~ProcessThreads();
};
// Lists the threads of `process` (a handle with PROCESS_QUERY_INFORMATION) into *threads, one
// call to the system a thread rather than a snapshot of the whole system; false when they cannot
// be listed.
bool ListThreads(HANDLE process, ProcessThreads* threads);
// Waits up to `timeoutMs` in all for the threads of `now` that `before` did not have to end.
void WaitForNewThreadsToEnd(const ProcessThreads& before, const ProcessThreads& now, DWORD timeoutMs);
// The kinds of handle `after` holds more of than `before`, with how many more.
std::string NewHandleKinds(const std::vector<std::string>& before, const std::vector<std::string>& after);
