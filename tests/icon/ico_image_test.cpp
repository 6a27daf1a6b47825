/*
 * Checks the bytes BuildIcoFile makes from pictures, and the text form ParseIconText reads into
 * them. Offsets are worked out here and read back from the file: a 6-byte header, a 16-byte entry
 * per image, then for each image a 40-byte header, a 64-byte palette, the colour rows and the mask
 * rows. Sizes are tested with single-colour pictures, pixel order with parsed text, so a parser
 * failure can also show up in a builder test.
 */
#include "tools/icon/ico_image.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Little-endian. at() throws past the end, so a file that comes out too short fails its test
// instead of reading stray memory.
std::uint32_t Read16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
}

std::uint32_t Read32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return Read16(bytes, at) | (Read16(bytes, at + 2) << 16);
}

IconPicture Filled(int width, int height, std::uint8_t pixel) {
    IconPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<std::size_t>(width * height), pixel);
    return picture;
}

// EXPECT, since the ASSERT macros need a function returning void. A failed parse still returns
// whatever pictures holds, so a caller must check sizes before indexing.
std::vector<IconPicture> Parse(const std::string& text) {
    std::vector<IconPicture> pictures;
    std::string error;
    EXPECT_TRUE(ParseIconText(text, pictures, error)) << error;
    return pictures;
}

TEST(IcoImage, DirectoryDescribesEachImageInOrder) {
    const std::vector<std::uint8_t> ico = BuildIcoFile({Filled(32, 32, 15), Filled(16, 16, 0)});
    EXPECT_EQ(Read16(ico, 0), 0u);
    EXPECT_EQ(Read16(ico, 2), 1u);  // icon, not cursor
    ASSERT_EQ(Read16(ico, 4), 2u);

    const struct {
        unsigned side;
        std::uint32_t bytes;
    } expected[] = {{32, 40 + 64 + 32 * 16 + 32 * 4}, {16, 40 + 64 + 16 * 8 + 16 * 4}};
    // The first image follows the header and two entries, at 38. It takes 40 + 64 + 512 + 128 =
    // 744 bytes, so the second must start at 782 and its 296 bytes end the file at 1078.
    std::uint32_t offset = 6 + 2 * 16;
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const std::size_t entry = 6 + 16 * i;
        EXPECT_EQ(ico.at(entry), expected[i].side);
        EXPECT_EQ(ico.at(entry + 1), expected[i].side);
        EXPECT_EQ(ico.at(entry + 2), 16u);
        EXPECT_EQ(ico.at(entry + 3), 0u);
        EXPECT_EQ(Read16(ico, entry + 4), 1u);
        EXPECT_EQ(Read16(ico, entry + 6), 4u);
        EXPECT_EQ(Read32(ico, entry + 8), expected[i].bytes);
        EXPECT_EQ(Read32(ico, entry + 12), offset);

        EXPECT_EQ(Read32(ico, offset), 40u);
        EXPECT_EQ(Read32(ico, offset + 4), expected[i].side);
        // The height in the image header covers colour and mask rows together, so side 32 gives
        // 64.
        EXPECT_EQ(Read32(ico, offset + 8), 2 * expected[i].side);
        EXPECT_EQ(Read16(ico, offset + 12), 1u);
        EXPECT_EQ(Read16(ico, offset + 14), 4u);
        EXPECT_EQ(Read32(ico, offset + 16), 0u);
        EXPECT_EQ(Read32(ico, offset + 20), expected[i].bytes - 40 - 64);
        offset += expected[i].bytes;
    }
    EXPECT_EQ(ico.size(), offset);
}

TEST(IcoImage, RowsArePaddedToFourBytesForEveryWidth) {
    // A colour row takes 4 bits a pixel and a mask row 1 bit, each rounded up to a multiple of 4
    // bytes. Width 9 needs 5 and 2 bytes, padded to 8 and 4; width 33 needs 17 and 5, padded to 20
    // and 8. Width 256 does not fit the entry's one byte and is stored as 0.
    const struct {
        int width;
        std::uint8_t widthByte;
        std::uint32_t colourRow, maskRow;
    } cases[] = {{1, 1, 4, 4}, {8, 8, 4, 4}, {9, 9, 8, 4}, {33, 33, 20, 8}, {256, 0, 128, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const int height = 3;
        const std::vector<std::uint8_t> ico = BuildIcoFile({Filled(c.width, height, 7)});
        const std::uint32_t bytes = 40 + 64 + (c.colourRow + c.maskRow) * height;
        EXPECT_EQ(ico.at(6), c.widthByte);
        EXPECT_EQ(Read32(ico, 6 + 8), bytes);
        EXPECT_EQ(ico.size(), 6 + 16 + bytes);
    }
}

TEST(IcoImage, PixelsRunBottomUpWithTransparencyInTheMask) {
    const std::vector<IconPicture> pictures = Parse("image 3x2\n1.f\n9a.\n");
    const std::vector<std::uint8_t> ico = BuildIcoFile(pictures);
    const std::size_t image = 6 + 16;
    const std::size_t palette = image + 40;
    const std::size_t colour = palette + 64;
    const std::size_t mask = colour + 2 * 4;
    // ASSERT, because the iterator ranges below would run past the end of a shorter file.
    ASSERT_EQ(ico.size(), mask + 2 * 4);

    // Bottom row first; a transparent pixel is colour 0 under a set mask bit.
    const std::vector<std::uint8_t> colourRows = {0x9A, 0x00, 0, 0, 0x10, 0xF0, 0, 0};
    // The leftmost pixel is the highest bit: "9a." is transparent in its third pixel, giving 0x20,
    // and "1.f" in its second, giving 0x40.
    const std::vector<std::uint8_t> maskRows = {0x20, 0, 0, 0, 0x40, 0, 0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(ico.begin() + static_cast<std::ptrdiff_t>(colour),
                                        ico.begin() + static_cast<std::ptrdiff_t>(mask)),
              colourRows);
    EXPECT_EQ(std::vector<std::uint8_t>(ico.begin() + static_cast<std::ptrdiff_t>(mask), ico.end()), maskRows);

    // The palette is stored blue, green, red, zero.
    const struct {
        int index;
        std::uint8_t blue, green, red;
    } colours[] = {{0, 0, 0, 0}, {7, 0xC0, 0xC0, 0xC0}, {8, 0x80, 0x80, 0x80}, {9, 0, 0, 0xFF},
                   {12, 0xFF, 0, 0}, {15, 0xFF, 0xFF, 0xFF}};
    for (const auto& c : colours) {
        SCOPED_TRACE(c.index);
        const std::size_t at = palette + 4 * static_cast<std::size_t>(c.index);
        EXPECT_EQ(ico.at(at), c.blue);
        EXPECT_EQ(ico.at(at + 1), c.green);
        EXPECT_EQ(ico.at(at + 2), c.red);
        EXPECT_EQ(ico.at(at + 3), 0);
    }
}

TEST(IcoImage, ParsesImagesBetweenCommentsAndBlankLines) {
    // The text mixes CRLF and LF line ends and leaves its last row without one; neither may change
    // the pixels.
    const std::vector<IconPicture> pictures =
        Parse("# comment\r\n\r\nimage 2x1\r\na.\r\n\r\n# second\nimage 1x3\n0\n9\nf");
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].width, 2);
    EXPECT_EQ(pictures[0].height, 1);
    EXPECT_EQ(pictures[0].pixels, (std::vector<std::uint8_t>{10, kTransparentPixel}));
    EXPECT_EQ(pictures[1].width, 1);
    EXPECT_EQ(pictures[1].height, 3);
    EXPECT_EQ(pictures[1].pixels, (std::vector<std::uint8_t>{0, 9, 15}));
}

TEST(IcoImage, RejectsMalformedTextNamingTheLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "no image"},
        {"# only a comment\n\n", "no image"},
        {"00\n", "line 1: pixel row outside an image"},
        {"image 2x1\n00\n00\n", "line 3: pixel row outside an image"},
        {"image 2x2\n00\n", "line 2: the 2x2 image has only 1 rows"},
        {"image 2x2\n00\nimage 1x1\n0\n", "line 3: the 2x2 image has only 1 rows"},
        {"image 2x1\n000\n", "line 2: row has 3 pixels, the image is 2 wide"},
        {"image 2x1\n0g\n", "line 2: 'g' in column 2 is neither 0-9, a-f nor '.'"},
        {"image 2x1\n0F\n", "line 2: 'F' in column 2 is neither 0-9, a-f nor '.'"},
        {"image 0x1\n", "line 1: expected \"image WIDTHxHEIGHT\" with sides 1 to 256"},
        {"image 257x1\n", "line 1: expected \"image WIDTHxHEIGHT\" with sides 1 to 256"},
        {"image 2x\n", "line 1: expected \"image WIDTHxHEIGHT\" with sides 1 to 256"},
        {"image 2x2 \n", "line 1: expected \"image WIDTHxHEIGHT\" with sides 1 to 256"},
        {"images 2x2\n", "line 1: expected \"image WIDTHxHEIGHT\" with sides 1 to 256"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<IconPicture> pictures;
        std::string error;
        EXPECT_FALSE(ParseIconText(c.text, pictures, error));
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
