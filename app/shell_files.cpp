#include "app/shell_files.h"

void AcceptFilesFromShell(HWND mainWindow) {
    DragAcceptFiles(mainWindow, TRUE);
    PostMessageW(mainWindow, kOpenCommandLineFileMessage, 0, 0);
}

std::vector<WCHAR> CommandLineFile() {
    std::vector<WCHAR> path;
    int count = 0;
    // Read wide: a name the ANSI code page cannot hold arrives whole, to be named by its short
    // name or refused, never turned into another file's name.
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments) return path;
    if (count >= 2 && arguments[1][0] != L'\0') {
        const DWORD needed = GetFullPathNameW(arguments[1], 0, nullptr, nullptr);
        if (needed > 0) {
            path.resize(needed);
            const DWORD written = GetFullPathNameW(arguments[1], needed, path.data(), nullptr);
            if (written == 0 || written >= needed) path.clear();
        }
        if (path.empty()) {
            // No full path to be had (the current folder is gone, say): the name as given, which
            // the load then reports as it finds it.
            for (const WCHAR* c = arguments[1]; *c; ++c) path.push_back(*c);
            path.push_back(L'\0');
        }
    }
    LocalFree(arguments);
    return path;
}

std::vector<WCHAR> TakeFirstDroppedFile(HDROP drop) {
    std::vector<WCHAR> path;
    if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) > 0) {
        const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
        if (length > 0) {
            path.resize(length + 1);
            if (DragQueryFileW(drop, 0, path.data(), length + 1) != length) path.clear();
        }
    }
    DragFinish(drop);
    return path;
}
