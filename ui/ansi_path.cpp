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

}  // namespace

int NameInAnsiCodePage(const WCHAR* widePath, char (&path)[kAnsiPathBytes]) {
    const Conversion asGiven = ConvertExactly(widePath, path);
    if (asGiven == Conversion::Exact) return 0;

    WCHAR shortPath[kWidePathChars];
    const DWORD shortChars = GetShortPathNameW(widePath, shortPath, kWidePathChars);
    const DWORD shortError = shortChars == 0 ? GetLastError() : ERROR_SUCCESS;
    if (shortChars > 0 && shortChars < static_cast<DWORD>(kWidePathChars) &&
        ConvertExactly(shortPath, path) == Conversion::Exact) {
        return 0;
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
