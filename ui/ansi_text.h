// ANSI text turned into UTF-16 by the program itself before it goes to a control. Under Wine the
// version 6 common controls (which take UTF-16 only) get an ANSI text through a conversion that
// takes the NUL after a lone lead byte (a text field cut in a file) for its trail byte and reads
// on past the text. Converted by its length, the lone lead byte becomes a character of its own,
// as the system shows it elsewhere.
#pragma once

#include <windows.h>

#include <cstring>

// Writes `text` in UTF-16 by the ANSI code page into wide[0, wideChars), always terminated.
// False, with `wide` empty, when it does not fit.
inline bool WidenAnsiText(const char* text, WCHAR* wide, int wideChars) {
    if (wideChars <= 0) return false;
    wide[0] = L'\0';
    const std::size_t length = std::strlen(text);
    if (length == 0) return true;
    if (length >= static_cast<std::size_t>(wideChars)) return false;
    const int chars = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), wide, wideChars - 1);
    if (chars <= 0) return false;
    wide[chars] = L'\0';
    return true;
}
