#include "text/number_text.h"

#include <cstdint>

namespace {

// isspace in the C locale, whatever locale the process runs in.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

std::int32_t ParseRowNumber(const char* text, std::size_t maxChars) {
    std::size_t at = 0;
    while (at < maxChars && text[at] != '\0' && IsBlank(text[at])) ++at;
    bool negative = false;
    if (at < maxChars && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // The magnitude stops growing once it is past every 32-bit value; it is clamped below.
    constexpr std::int64_t kPastRange = std::int64_t{INT32_MAX} + 2;
    std::int64_t magnitude = 0;
    for (; at < maxChars && text[at] >= '0' && text[at] <= '9'; ++at) {
        if (magnitude < kPastRange) magnitude = magnitude * 10 + (text[at] - '0');
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}
