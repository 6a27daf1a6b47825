/*
 * The length is passed to the Windows API explicitly, so the results hold no added NUL and keep
 * any inside the text. A first call asks for the size, a second fills the string. Narrow and Widen
 * take whatever the code page gives, while NarrowExactly refuses a text that would lose a
 * character.
 */
#include "tests/window/wide_text.h"

#include <cstdio>

#include <windows.h>

std::string Narrow(const wchar_t* text, int length) {
    if (length <= 0) return {};
    const int size = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, length, &out[0], size, nullptr, nullptr);
    return out;
}

std::wstring Widen(const std::string& text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), length, &out[0], size);
    return out;
}

bool NarrowExactly(const std::wstring& text, std::string* bytes) {
    bytes->clear();
    if (text.empty()) return true;
    const int length = static_cast<int>(text.size());
    // The API sets this when it had to substitute a default character, which is how a loss is
    // noticed.
    BOOL usedDefault = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length, nullptr, 0, nullptr, &usedDefault);
    if (size <= 0 || usedDefault) return false;
    bytes->assign(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length, &(*bytes)[0], size, nullptr, &usedDefault);
    if (usedDefault) bytes->clear();
    return !usedDefault;
}

std::string HexBytes(const std::string& bytes) {
    std::string out;
    char two[4];
    for (const unsigned char byte : bytes) {
        // The four bytes hold a space, two digits and the NUL.
        std::snprintf(two, sizeof two, "%s%02X", out.empty() ? "" : " ", byte);
        out += two;
    }
    return out;
}
