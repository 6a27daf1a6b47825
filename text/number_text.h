// Reading the numbers typed into the row fields. Window-free.
#pragma once

#include <cstddef>
#include <cstdint>

// atoi's rules over at most maxChars characters of text (or up to its NUL): leading blanks,
// an optional sign, decimal digits up to the first other character; no digits gives 0.
// A number outside the signed 32-bit range is clamped to it.
std::int32_t ParseRowNumber(const char* text, std::size_t maxChars);
