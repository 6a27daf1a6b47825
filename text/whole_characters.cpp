/*
 * Steps through the text from its start, one or two bytes at a time, to find where the last whole
 * character ends; cutting then zeroes the rest of the buffer.
 */
#include "text/whole_characters.h"

#include <cstring>

std::size_t WholeCharactersLength(const char* text, std::size_t length, LeadBytePredicate isLeadByte) {
    std::size_t at = 0;
    while (at < length) {
        const std::size_t size = isLeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1;
        // With 93 as a lead byte, 41 93 cut to two bytes gives 1.
        if (size > length - at) break;
        at += size;
    }
    return at;
}

void CutToWholeCharacters(char* buffer, std::size_t bufferSize, LeadBytePredicate isLeadByte) {
    if (bufferSize == 0) return;
    const void* nul = std::memchr(buffer, '\0', bufferSize);
    // A buffer without a NUL keeps room for one in its last byte.
    const std::size_t length = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - buffer) : bufferSize - 1;
    const std::size_t whole = WholeCharactersLength(buffer, length, isLeadByte);
    std::memset(buffer + whole, 0, bufferSize - whole);
}
