// Text between the UTF-16 messages of the window API and the tests' strings, in the ANSI code
// page the program runs in.
#pragma once

#include <string>

std::string Narrow(const wchar_t* text, int length);
std::wstring Widen(const std::string& text);
// The text in the ANSI code page into *bytes, without best fit; false (bytes empty) when some
// character has no byte form there.
bool NarrowExactly(const std::wstring& text, std::string* bytes);
// The bytes of a text as hexadecimal pairs, "93 FA 96 7B", for comparing and showing text in a
// double-byte code page byte by byte.
std::string HexBytes(const std::string& bytes);
