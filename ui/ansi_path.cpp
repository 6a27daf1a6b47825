#include "ui/ansi_path.h"

#include <cerrno>
#include <cstring>
#include <cwchar>

namespace {

enum class Conversion { Exact, Lossy, TooLong };

// Whether `wide` converts to the ANSI code page and back to the very same characters, in no more
// than MAX_PATH - 1 bytes. The way back catches, on every code page (UTF-8 too), what a best-fit
// mapping changed: a Polish l with a stroke made a plain "l" would name another file.
Conversion ConvertExactly(const WCHAR* wide, char (&path)[kAnsiPathBytes]) {
    if (WideCharToMultiByte(CP_ACP, 0, wide, -1, path, kAnsiPathBytes, nullptr, nullptr) <= 0) {
        path[0] = '\0';
        return GetLastError() == ERROR_INSUFFICIENT_BUFFER ? Conversion::TooLong : Conversion::Lossy;
    }
    if (std::strlen(path) >= MAX_PATH) return Conversion::TooLong;
    WCHAR back[MAX_PATH];
    const int chars = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, back, MAX_PATH);
    return chars > 0 && std::wcscmp(back, wide) == 0 ? Conversion::Exact : Conversion::Lossy;
}

// The path (its first kWidePathChars - 1 units) as the code page shows it, a character it lacks
// as its default character ("?"), for a message only. A code page that refuses the flag (UTF-8)
// converts without it.
void ShowInCodePage(const WCHAR* wide, char (&path)[kAnsiPathBytes]) {
    const std::size_t length = std::wcslen(wide);
    const int units = length < kWidePathChars ? static_cast<int>(length) : kWidePathChars - 1;
    int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, units, path, kAnsiPathBytes - 1, nullptr,
                                    nullptr);
    if (bytes <= 0) bytes = WideCharToMultiByte(CP_ACP, 0, wide, units, path, kAnsiPathBytes - 1, nullptr, nullptr);
    path[bytes > 0 ? bytes : 0] = '\0';
}

// The short name of the file at `path`, in `shortPath`, or null with the reason in *error. A full
// path of MAX_PATH characters or more is looked up in its long form ("\\?\C:\..." or
// "\\?\UNC\server\..."), which takes any length; the short name comes back without it.
const WCHAR* ShortPathOf(const WCHAR* path, WCHAR (&shortPath)[kWidePathChars], DWORD* error) {
    const std::size_t length = std::wcslen(path);
    const bool drivePath = length >= 3 && path[1] == L':' && path[2] == L'\\';
    const bool uncPath = length >= 3 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'?' && path[2] != L'.';
    WCHAR longForm[kWidePathChars];
    const WCHAR* asked = path;
    int prefix = 0;  // "\\?\" or "\\?\UNC\" in front of the answer, to go again
    if (length >= MAX_PATH && length + 8 < static_cast<std::size_t>(kWidePathChars) && (drivePath || uncPath)) {
        std::wcscpy(longForm, drivePath ? L"\\\\?\\" : L"\\\\?\\UNC");
        std::wcscat(longForm, drivePath ? path : path + 1);  // a UNC path keeps one of its backslashes
        prefix = drivePath ? 4 : 7;
        asked = longForm;
    }
    const DWORD chars = GetShortPathNameW(asked, shortPath, kWidePathChars);
    if (chars == 0 || chars >= static_cast<DWORD>(kWidePathChars)) {
        *error = chars == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE;
        return nullptr;
    }
    if (prefix == 7) shortPath[--prefix] = L'\\';  // "\\?\UNC\server" becomes "\\server"
    return shortPath + prefix;
}

}  // namespace

int NameInAnsiCodePage(const WCHAR* widePath, char (&path)[kAnsiPathBytes]) {
    const Conversion asGiven = ConvertExactly(widePath, path);
    if (asGiven == Conversion::Exact) return 0;

    WCHAR shortPath[kWidePathChars];
    DWORD shortError = ERROR_SUCCESS;
    if (const WCHAR* found = ShortPathOf(widePath, shortPath, &shortError)) {
        if (ConvertExactly(found, path) == Conversion::Exact) return 0;
    }
    ShowInCodePage(widePath, path);
    switch (shortError) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
        return EACCES;
    default:
        return asGiven == Conversion::TooLong ? ENAMETOOLONG : EILSEQ;
    }
}

int NameInAnsiCodePage(const ShellPath& shellPath, char (&path)[kAnsiPathBytes]) {
    if (shellPath.whole) return NameInAnsiCodePage(shellPath.text, path);
    ShowInCodePage(shellPath.text, path);
    return ENAMETOOLONG;
}
