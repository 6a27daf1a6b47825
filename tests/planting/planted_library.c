/* The library planted beside a program under the name of a library its process loads: it does
   nothing and exports nothing, so a program that loads it goes on (or fails) without it doing
   anything; the test tells that it was loaded from Wine's loader trace. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}
