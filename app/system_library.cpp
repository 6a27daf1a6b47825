#include "app/system_library.h"

#include <cwchar>

namespace {

// Resolved at run time: Windows 7 without update KB2533623 (and Vista) has no
// SetDefaultDllDirectories, and a static import of it would keep the program from starting.
using SetDefaultDllDirectoriesCall = BOOL(WINAPI*)(DWORD);

}  // namespace

void NarrowLibrarySearch() {
    // kernel32 is always loaded and a KnownDLL, so this names no file to search for.
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto narrow = kernel ? reinterpret_cast<SetDefaultDllDirectoriesCall>(
                                     reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")))
                               : nullptr;
    if (narrow && narrow(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
    // Without it, at least the current folder (a double-clicked file's) leaves the search.
    SetDllDirectoryW(L"");
}

HMODULE LoadSystemLibrary(const wchar_t* name) {
    if (HMODULE library = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return library;
    // A system without the search flags refuses them (ERROR_INVALID_PARAMETER): the full path,
    // whose own folder then comes first for the libraries it imports.
    if (GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
    wchar_t path[MAX_PATH];
    const UINT folderLength = GetSystemDirectoryW(path, MAX_PATH);
    const size_t nameLength = std::wcslen(name);
    if (folderLength == 0 || folderLength + 1 + nameLength >= MAX_PATH) return nullptr;
    path[folderLength] = L'\\';
    std::wmemcpy(path + folderLength + 1, name, nameLength + 1);
    return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
