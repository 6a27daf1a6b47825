#include "text/whole_characters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Lead bytes of Shift-JIS (code page 932), whose trail bytes include 0x40-0x7E: ASCII letters
// and digits can be the second half of a character.
bool IsShiftJisLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }
bool IsNeverLeadByte(unsigned char) { return false; }

struct CutCase {
    const char* name;
    std::string text;
    std::size_t length;     // bytes the text is cut to
    std::size_t expected;   // whole-character length within them
};

// 日 = 93 FA, 本 = 96 7B, ア = 83 41, Ж = 84 47 in code page 932.
const CutCase kShiftJisCases[] = {
    {"empty", "", 0, 0},
    {"ascii untouched", "abc", 3, 3},
    {"whole pair kept", "\x93\xFA", 2, 2},
    {"lead byte alone dropped", "\x93\xFA", 1, 0},
    {"cut after two whole characters", "\x93\xFA\x96\x7B", 4, 4},
    {"cut inside the second character", "\x93\xFA\x96\x7B", 3, 2},
    {"ascii before the cut character", "a\x93\xFA", 2, 1},
    {"odd start keeps the pair", "a\x93\xFA", 3, 3},
    // 0x96 0x7B: a trail byte that is an ASCII '{'; 0x83 0x41: one that is 'A'.
    {"trail byte in the ASCII range", "\x83\x41\x83", 3, 2},
    {"trail byte that is itself a lead value", "\x93\x93\x93", 3, 2},
    {"only lead bytes", "\x81\x81\x81\x81\x81", 5, 4},
    {"single-byte katakana", "\xB1\xB2\xB3", 3, 3},
};

TEST(WholeCharactersTest, ShiftJisCutEndsAfterTheLastWholeCharacter) {
    for (const CutCase& c : kShiftJisCases) {
        EXPECT_EQ(c.expected, WholeCharactersLength(c.text.data(), c.length, IsShiftJisLeadByte)) << c.name;
    }
}

TEST(WholeCharactersTest, SingleByteCodePageKeepsEveryByte) {
    for (const CutCase& c : kShiftJisCases) {
        EXPECT_EQ(c.length, WholeCharactersLength(c.text.data(), c.length, IsNeverLeadByte)) << c.name;
    }
}

// A 32-byte label buffer as the system fills it when the text does not fit: 31 bytes and a NUL.
TEST(WholeCharactersTest, CutBufferEndsAtItsLastWholeCharacterAndIsClearedAfterIt) {
    char buffer[32];
    std::memset(buffer, 0xCC, sizeof buffer);
    std::string sixteenKanji;
    for (int i = 0; i < 16; ++i) sixteenKanji += "\x93\xFA";
    std::memcpy(buffer, sixteenKanji.data(), 31);  // the 16th character loses its trail byte
    buffer[31] = '\0';

    CutToWholeCharacters(buffer, sizeof buffer, IsShiftJisLeadByte);
    EXPECT_EQ(std::string(sixteenKanji, 0, 30), std::string(buffer));
    for (std::size_t i = 30; i < sizeof buffer; ++i) EXPECT_EQ('\0', buffer[i]) << "byte " << i;
}

TEST(WholeCharactersTest, BufferThatFitsIsLeftAsItIsUpToItsNul) {
    char buffer[8] = {'a', '\x93', '\xFA', 'b', '\0', 'x', 'y', 'z'};
    CutToWholeCharacters(buffer, sizeof buffer, IsShiftJisLeadByte);
    EXPECT_EQ(std::string("a\x93\xFA" "b"), std::string(buffer));
    EXPECT_EQ(std::string(4, '\0'), std::string(buffer + 4, 4)) << "bytes after the NUL are cleared";
}

TEST(WholeCharactersTest, BufferWithoutNulGetsOneInItsLastByte) {
    char full[4] = {'a', 'b', '\x93', '\xFA'};
    CutToWholeCharacters(full, sizeof full, IsShiftJisLeadByte);
    EXPECT_EQ(std::string("ab"), std::string(full)) << "the last byte is the NUL, so the pair goes";
    char single[3] = {'a', 'b', 'c'};
    CutToWholeCharacters(single, sizeof single, IsNeverLeadByte);
    EXPECT_EQ(std::string("ab"), std::string(single));
}

TEST(WholeCharactersTest, EmptyBufferIsLeftAlone) {
    char untouched = 'q';
    CutToWholeCharacters(&untouched, 0, IsShiftJisLeadByte);
    EXPECT_EQ('q', untouched);
}

}  // namespace
