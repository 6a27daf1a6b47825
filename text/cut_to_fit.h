// Copying text of any length into a fixed buffer, cut to fit when it is longer.
#pragma once

#include <cstddef>

// Copies the `length` units at `text` into `into`, which holds `capacity` units (one at least),
// and ends them with a NUL there. True when the text fits whole with its NUL; else `into` holds
// its first capacity - 1 units, and no unit past the buffer is ever written.
template <typename Unit>
bool CopyCutToFit(const Unit* text, std::size_t length, Unit* into, std::size_t capacity) {
    const bool whole = length < capacity;
    const std::size_t kept = whole ? length : capacity - 1;
    for (std::size_t i = 0; i < kept; ++i) into[i] = text[i];
    into[kept] = Unit{};
    return whole;
}
