// Keeps a kept Wine session's desktop up between the runs of scripts/window-test.sh
// --keep-session. Wine ends a session's desktop seconds after its last program, and the next test
// program brings it up again, which costs that run's first test from half a second to, now and
// then, ten (the desktop's start of COM's RpcSs service then waits the service manager's bound).
// This program brings the desktop up once, as the harness's first start does, makes the file its
// command line names to say so, and stays, answering its messages, until the session ends.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    GetDesktopWindow();
    HDC screen = GetDC(nullptr);
    SIZE size;
    GetTextExtentPoint32A(screen, "Vornak", 6, &size);
    ReleaseDC(nullptr, screen);
    HANDLE ready = CreateFileA(commandLine, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
}
