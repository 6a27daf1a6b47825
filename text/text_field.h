// Fixed-size text fields (labels, names) may come from a file without their NUL: every read
// stays inside the field.
#pragma once

#include <cstddef>
#include <cstring>

template <std::size_t N>
struct FieldText {
    char text[N + 1];  // room for a field that is full to its last byte
};

template <std::size_t N>
FieldText<N> ReadTextField(const char (&field)[N]) {
    FieldText<N> out{};
    const void* nul = std::memchr(field, '\0', N);
    const std::size_t length = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : N;
    std::memcpy(out.text, field, length);
    out.text[length] = '\0';
    return out;
}
