// The icon's picture format (one character per pixel) and the .ico file it becomes: 4 bits per
// pixel in the 16-colour VGA palette, transparency through the AND mask.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr std::uint8_t kTransparentPixel = 0xFF;
constexpr int kMaxIconSide = 256;

struct IconPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // row-major, top row first: palette index 0..15 or kTransparentPixel
};

// Reads every image of the text. On failure returns false and sets error to "line N: reason"
// (or "no image" when the text holds none).
bool ParseIconText(const std::string& text, std::vector<IconPicture>& pictures, std::string& error);

// The bytes of an .ico file holding the pictures in the given order.
std::vector<std::uint8_t> BuildIcoFile(const std::vector<IconPicture>& pictures);

// Red, green and blue of a palette index 0..15.
struct PaletteColour {
    std::uint8_t red, green, blue;
};
extern const PaletteColour kVgaPalette[16];
