// A library that a test loads into the running program, as the system loads a screen reader's
// or an input method's hook into it. It sets the test's event "VornakEndProbe-PID-loaded" when
// it is loaded and "VornakEndProbe-PID-ended" when it is told that the process ends
// (DLL_PROCESS_DETACH): ExitProcess tells every library of the process, TerminateProcess none.
#include <windows.h>

namespace {

void SetTestEvent(const wchar_t* what) {
    wchar_t name[64] = L"VornakEndProbe-";
    wchar_t* end = name + lstrlenW(name);
    wchar_t digits[12];
    int count = 0;
    for (DWORD pid = GetCurrentProcessId(); pid != 0 || count == 0; pid /= 10) digits[count++] = static_cast<wchar_t>(L'0' + pid % 10);
    while (count > 0) *end++ = digits[--count];
    *end++ = L'-';
    for (const wchar_t* c = what; *c; ++c) *end++ = *c;
    *end = 0;
    if (HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, name)) {
        SetEvent(event);
        CloseHandle(event);
    }
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(self);
        SetTestEvent(L"loaded");
    } else if (reason == DLL_PROCESS_DETACH) {
        SetTestEvent(L"ended");
    }
    return TRUE;
}
