#include "app/shell_files.h"

#include <cwchar>

#include "text/cut_to_fit.h"

namespace {

// Puts `text` into the shell path, cut to fit and marked so when it is longer.
void PutShellPath(const WCHAR* text, ShellPath* path) {
    path->whole = CopyCutToFit(text, std::wcslen(text), path->text, kWidePathChars);
}

}  // namespace

void AcceptFilesFromShell(HWND mainWindow) {
    DragAcceptFiles(mainWindow, TRUE);
    PostMessageW(mainWindow, kOpenCommandLineFileMessage, 0, 0);
}

bool CommandLineFile(ShellPath* path) {
    int count = 0;
    // Read wide: a name the ANSI code page cannot hold arrives whole, to be named by its short
    // name or refused, never turned into another file's name.
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments) return false;
    const bool named = count >= 2 && arguments[1][0] != L'\0';
    if (named) {
        const DWORD written = GetFullPathNameW(arguments[1], kWidePathChars, path->text, nullptr);
        if (written > 0 && written < static_cast<DWORD>(kWidePathChars)) {
            path->whole = true;
        } else if (written == 0) {
            // No full path to be had (the current folder is gone, say): the name as given, which
            // the load then reports as it finds it.
            PutShellPath(arguments[1], path);
        } else {
            // Its full path is longer than any path opened here: kept for the message only.
            PutShellPath(arguments[1], path);
            path->whole = false;
        }
    }
    LocalFree(arguments);
    return named;
}

bool TakeFirstDroppedFile(HDROP drop, ShellPath* path) {
    bool named = false;
    if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) > 0) {
        const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
        if (length > 0 && DragQueryFileW(drop, 0, path->text, kWidePathChars) > 0) {
            path->whole = length < static_cast<UINT>(kWidePathChars);
            named = true;
        }
    }
    DragFinish(drop);
    return named;
}
