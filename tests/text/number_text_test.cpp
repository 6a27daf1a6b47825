/*
 * Holds ParseRowNumber to atoi's reading of a text, with two additions: it looks at no more than a
 * given number of characters, and it clamps to the 32-bit range. A table covers the rules, and
 * separate tests cover unterminated buffers and a sweep of values.
 */
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

struct NumberCase {
    const char* text;
    // Counts blanks and the sign as well as digits: "  -7" needs all 4 to give -7, while "-5"
    // within 1 is a bare sign and gives 0.
    std::size_t maxChars;
    std::int32_t expected;
};

const NumberCase kCases[] = {
    {"", 255, 0},
    {"42", 255, 42},
    {"0", 255, 0},
    {"007", 255, 7},
    {"  42", 255, 42},
    {" \t\n\v\f\r7", 255, 7},
    {"+5", 255, 5},
    {"-5", 255, -5},
    {"-0", 255, 0},
    {"- 5", 255, 0},
    {"+-5", 255, 0},
    {"--5", 255, 0},
    {"12abc", 255, 12},
    {"12 34", 255, 12},
    {"abc", 255, 0},
    {"0x1A", 255, 0},
    {"1e5", 255, 1},
    {"3.9", 255, 3},
    {"\xA0" "5", 255, 0},  // not a blank in the C locale
    {"2147483647", 255, INT_MAX},
    {"2147483648", 255, INT_MAX},
    {"-2147483648", 255, INT_MIN},
    {"-2147483649", 255, INT_MIN},
    {"99999999999999999999999999", 255, INT_MAX},
    {"-99999999999999999999999999", 255, INT_MIN},
    {"-000000000000000000000000012", 255, -12},
    {"12345", 3, 123},
    {"   12", 3, 0},    // the blanks use up the characters
    {"  -7", 4, -7},
    {"-5", 1, 0},
    {"42", 0, 0},
    {"12345678901234567", 14, INT_MAX},  // a configuration snapshot reads 14 characters
    {"-12345678901234567", 14, INT_MIN},
    {"1234567890", 14, 1234567890},
};

TEST(ParseRowNumber, FollowsAtoiWithinTheLimitAndClamps) {
    for (const NumberCase& c : kCases) {
        EXPECT_EQ(ParseRowNumber(c.text, c.maxChars), c.expected) << '"' << c.text << "\" within " << c.maxChars;
    }
}

TEST(ParseRowNumber, NeverReadsPastTheLimit) {
    // No NUL within the limit: the sanitizers catch a read past the buffer.
    const char digits[3] = {'1', '2', '3'};
    EXPECT_EQ(ParseRowNumber(digits, sizeof digits), 123);
    // With the digits above and the sign below, this makes the limit fall in each stage of the
    // parse.
    const char blanks[4] = {' ', ' ', ' ', ' '};
    EXPECT_EQ(ParseRowNumber(blanks, sizeof blanks), 0);
    const char sign[1] = {'-'};
    EXPECT_EQ(ParseRowNumber(sign, sizeof sign), 0);
}

TEST(ParseRowNumber, RoundTripsEveryShownNumber) {
    // Samples the range in steps of 8323199, about 500 values; INT_MAX is not among them but is in
    // the table. The counter is 64-bit because the last step goes beyond INT_MAX.
    for (std::int64_t value = INT_MIN; value <= INT_MAX; value += 65537 * 127) {
        const std::string text = std::to_string(value);
        ASSERT_EQ(ParseRowNumber(text.c_str(), 255), value) << text;
    }
}

}  // namespace
