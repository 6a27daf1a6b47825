// Cutting ANSI text to a number of bytes without splitting a double-byte character. Which bytes
// begin a double-byte character depends on the code page, so the caller says. Window-free.
#pragma once

#include <cstddef>

// True when `byte` is the first of a double-byte character; on a single-byte code page, never.
using LeadBytePredicate = bool (*)(unsigned char byte);
inline bool IsNeverLeadByte(unsigned char) { return false; }  // a single-byte code page

// The length of the longest beginning of text[0, length) that ends after a whole character: a
// lead byte takes the byte after it along, and a lead byte with nothing after it is left out.
// Characters are found from the start; going backwards cannot tell a trail byte from a lead byte.
std::size_t WholeCharactersLength(const char* text, std::size_t length, LeadBytePredicate isLeadByte);

// Ends the NUL-terminated text in buffer[0, bufferSize) after its last whole character and
// clears every byte after that, so nothing of a cut character is left in the buffer.
void CutToWholeCharacters(char* buffer, std::size_t bufferSize, LeadBytePredicate isLeadByte);
