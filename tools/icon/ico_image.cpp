/*
 * Turns a text of one character per pixel into pictures, and pictures into the bytes of an .ico
 * file. ParseIconText hands out pictures with exactly width times height pixels, which PutImage
 * relies on when it indexes them unchecked. BuildIcoFile writes the directory before the images,
 * so it takes their sizes and offsets from ImageBytes; that sum and what PutImage really writes
 * must stay equal, or the directory points to the wrong places.
 */
#include "tools/icon/ico_image.h"

#include <cstddef>

// The position is the colour's number in the picture text, '0' to 'f', so reordering entries
// recolours every picture.
const PaletteColour kVgaPalette[16] = {
    {0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x00},
    {0x00, 0x00, 0x80}, {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0xC0, 0xC0, 0xC0},
    {0x80, 0x80, 0x80}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00},
    {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
};

namespace {

constexpr int kBitsPerPixel = 4;
constexpr std::size_t kDirHeaderSize = 6;
constexpr std::size_t kDirEntrySize = 16;
constexpr std::size_t kInfoHeaderSize = 40;
// Sixteen colours of four bytes each, the fourth being a reserved zero.
constexpr std::size_t kPaletteSize = 16 * 4;

// 'a' gives 10 and 'f' 15; capital letters are refused.
bool PixelFromChar(char c, std::uint8_t& pixel) {
    if (c == '.') {
        pixel = kTransparentPixel;
    } else if (c >= '0' && c <= '9') {
        pixel = static_cast<std::uint8_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
        pixel = static_cast<std::uint8_t>(c - 'a' + 10);
    } else {
        return false;
    }
    return true;
}

// "image WxH" with both sides in 1..kMaxIconSide.
bool ParseImageHeader(const std::string& line, int& width, int& height) {
    const std::string prefix = "image ";
    if (line.compare(0, prefix.size(), prefix) != 0) return false;
    std::size_t at = prefix.size();
    // Both calls move the same position on, so the height is read from just after the 'x'.
    auto readNumber = [&](int& value) {
        const std::size_t start = at;
        value = 0;
        // Four digits at most keep the value from overflowing. A longer number stops early and
        // fails on the digit left over: "00256" reads as 25, and the 6 is not an 'x'.
        while (at < line.size() && line[at] >= '0' && line[at] <= '9' && at - start < 4) {
            value = value * 10 + (line[at] - '0');
            ++at;
        }
        return at > start && value >= 1 && value <= kMaxIconSide;
    };
    if (!readNumber(width)) return false;
    if (at >= line.size() || line[at] != 'x') return false;
    ++at;
    return readNumber(height) && at == line.size();
}

std::string LineError(int lineNumber, const std::string& reason) {
    return "line " + std::to_string(lineNumber) + ": " + reason;
}

// Bitmap rows are padded to a multiple of four bytes. At width 17 the colours need 9 bytes and
// take 12, and the mask needs 3 and takes 4.
std::size_t XorRowBytes(int width) { return static_cast<std::size_t>((width * kBitsPerPixel + 31) / 32 * 4); }
std::size_t AndRowBytes(int width) { return static_cast<std::size_t>((width + 31) / 32 * 4); }

// A 32x32 picture takes 40 + 64 + (16 + 4) * 32 = 744 bytes.
std::size_t ImageBytes(const IconPicture& picture) {
    const auto rows = static_cast<std::size_t>(picture.height);
    return kInfoHeaderSize + kPaletteSize + (XorRowBytes(picture.width) + AndRowBytes(picture.width)) * rows;
}

void Put8(std::vector<std::uint8_t>& out, unsigned value) { out.push_back(static_cast<std::uint8_t>(value & 0xFF)); }
// The low byte goes first, as the format wants: 0x1234 becomes 34 12.
void Put16(std::vector<std::uint8_t>& out, unsigned value) {
    Put8(out, value);
    Put8(out, value >> 8);
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

void PutImage(std::vector<std::uint8_t>& out, const IconPicture& picture) {
    const int w = picture.width;
    const int h = picture.height;
    // BITMAPINFOHEADER; an icon's height counts the colour bitmap and the mask together.
    Put32(out, kInfoHeaderSize);
    Put32(out, static_cast<std::uint32_t>(w));
    Put32(out, static_cast<std::uint32_t>(2 * h));
    Put16(out, 1);
    Put16(out, kBitsPerPixel);
    Put32(out, 0);  // BI_RGB
    // The size of the colour rows and mask rows together, without the header and palette.
    Put32(out, static_cast<std::uint32_t>(ImageBytes(picture) - kInfoHeaderSize - kPaletteSize));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);  // all 16 colours used
    Put32(out, 0);
    for (const PaletteColour& colour : kVgaPalette) {
        // The file stores blue first, the reverse of PaletteColour's order.
        Put8(out, colour.blue);
        Put8(out, colour.green);
        Put8(out, colour.red);
        Put8(out, 0);
    }
    // Both bitmaps run bottom-up. A transparent pixel is colour 0 under a set mask bit, so the
    // screen shows through unchanged.
    for (int y = h - 1; y >= 0; --y) {
        const std::size_t rowStart = out.size();
        for (int x = 0; x < w; x += 2) {
            const std::uint8_t left = picture.pixels[static_cast<std::size_t>(y * w + x)];
            // An odd width leaves the last byte half used; its low half is filled with 0.
            const std::uint8_t right = x + 1 < w ? picture.pixels[static_cast<std::size_t>(y * w + x + 1)] : 0;
            const unsigned high = left == kTransparentPixel ? 0u : left;
            const unsigned low = right == kTransparentPixel ? 0u : right;
            // The left pixel takes the high half: 'c' then '3' gives 0xC3.
            Put8(out, (high << 4) | low);
        }
        // Adds the padding after the pixels, as the loop wrote only the bytes in use.
        out.resize(rowStart + XorRowBytes(w), 0);
    }
    for (int y = h - 1; y >= 0; --y) {
        const std::size_t rowStart = out.size();
        out.resize(rowStart + AndRowBytes(w), 0);
        for (int x = 0; x < w; ++x) {
            if (picture.pixels[static_cast<std::size_t>(y * w + x)] == kTransparentPixel) {
                // The leftmost pixel is the top bit of its byte: x = 10 sets 0x20 in the row's
                // second byte.
                out[rowStart + static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
            }
        }
    }
}

}  // namespace

// Each line is either a header, which starts a new picture, or the next row of the latest one.
// After a failure, pictures may still hold what was read before the bad line, so use it only when
// the result is true.
bool ParseIconText(const std::string& text, std::vector<IconPicture>& pictures, std::string& error) {
    pictures.clear();
    error.clear();
    int lineNumber = 0;
    int rowsRead = 0;
    auto incomplete = [&]() { return !pictures.empty() && rowsRead < pictures.back().height; };
    auto missingRows = [&]() {
        return "the " + std::to_string(pictures.back().width) + "x" + std::to_string(pictures.back().height) +
               " image has only " + std::to_string(rowsRead) + " rows";
    };
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Skipped lines may stand even between pixel rows, and they still count towards the line
        // number in messages.
        if (line.empty() || line[0] == '#') continue;

        // No pixel character is an 'i', so a header cannot be mistaken for a row. A malformed one
        // such as "image 32" gets the header's message rather than a pixel error.
        if (line.compare(0, 5, "image") == 0) {
            if (incomplete()) {
                error = LineError(lineNumber, missingRows());
                return false;
            }
            IconPicture picture;
            if (!ParseImageHeader(line, picture.width, picture.height)) {
                error = LineError(lineNumber, "expected \"image WIDTHxHEIGHT\" with sides 1 to 256");
                return false;
            }
            picture.pixels.reserve(static_cast<std::size_t>(picture.width * picture.height));
            pictures.push_back(picture);
            rowsRead = 0;
            continue;
        }

        // A row beyond the stated height ends up here too.
        if (pictures.empty() || !incomplete()) {
            error = LineError(lineNumber, "pixel row outside an image");
            return false;
        }
        IconPicture& picture = pictures.back();
        if (line.size() != static_cast<std::size_t>(picture.width)) {
            error = LineError(lineNumber, "row has " + std::to_string(line.size()) + " pixels, the image is " +
                                              std::to_string(picture.width) + " wide");
            return false;
        }
        for (std::size_t i = 0; i < line.size(); ++i) {
            std::uint8_t pixel = 0;
            if (!PixelFromChar(line[i], pixel)) {
                error = LineError(lineNumber, std::string("'") + line[i] + "' in column " + std::to_string(i + 1) +
                                                  " is neither 0-9, a-f nor '.'");
                return false;
            }
            picture.pixels.push_back(pixel);
        }
        ++rowsRead;
    }
    // The last picture has no header after it to trigger this check.
    if (incomplete()) {
        error = LineError(lineNumber, missingRows());
        return false;
    }
    if (pictures.empty()) {
        error = "no image";
        return false;
    }
    return true;
}

std::vector<std::uint8_t> BuildIcoFile(const std::vector<IconPicture>& pictures) {
    std::vector<std::uint8_t> out;
    // ICONDIR, then one ICONDIRENTRY per image, then the images.
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(pictures.size()));
    // Offsets count from the start of the file: with two pictures the first image begins at 6 + 2
    // * 16 = 38.
    std::size_t offset = kDirHeaderSize + kDirEntrySize * pictures.size();
    for (const IconPicture& picture : pictures) {
        // The side has a single byte, so 256 is written as 0.
        Put8(out, picture.width == kMaxIconSide ? 0u : static_cast<unsigned>(picture.width));
        Put8(out, picture.height == kMaxIconSide ? 0u : static_cast<unsigned>(picture.height));
        Put8(out, 16);
        Put8(out, 0);
        Put16(out, 1);
        Put16(out, kBitsPerPixel);
        Put32(out, static_cast<std::uint32_t>(ImageBytes(picture)));
        Put32(out, static_cast<std::uint32_t>(offset));
        offset += ImageBytes(picture);
    }
    for (const IconPicture& picture : pictures) PutImage(out, picture);
    return out;
}
