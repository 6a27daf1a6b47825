#include "tests/window/remote_load.h"

::testing::AssertionResult LoadLibraryInto(HANDLE process, const std::wstring& library, bool* loaded,
                                           DWORD timeoutMs) {
    *loaded = false;
    const SIZE_T bytes = (library.size() + 1) * sizeof(wchar_t);
    void* remoteName = VirtualAllocEx(process, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!remoteName) return ::testing::AssertionFailure() << "no memory in the program for a library's name";
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    // kernel32 lies at the same address in every process of a session, and LoadLibraryW takes
    // one pointer as a thread's start does; the thread's exit code is the module's low bits.
    const auto load = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "LoadLibraryW")));
    HANDLE thread = nullptr;
    if (!WriteProcessMemory(process, remoteName, library.c_str(), bytes, nullptr)) {
        result = ::testing::AssertionFailure() << "could not write a library's name into the program";
    } else if (!(thread = CreateRemoteThread(process, nullptr, 0, load, remoteName, 0, nullptr))) {
        result = ::testing::AssertionFailure() << "no thread in the program to load a library (error "
                                               << GetLastError() << ")";
    } else if (WaitForSingleObject(thread, timeoutMs) != WAIT_OBJECT_0) {
        result = ::testing::AssertionFailure() << "the library's load did not end within " << Seconds(timeoutMs);
    } else {
        DWORD module = 0;
        GetExitCodeThread(thread, &module);
        *loaded = module != 0;
    }
    if (thread) CloseHandle(thread);
    // A thread that may still read the name keeps it.
    if (result) VirtualFreeEx(process, remoteName, 0, MEM_RELEASE);
    return result;
}
