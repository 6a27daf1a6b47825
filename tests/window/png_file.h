// Writes 24-bit RGB pictures as PNG files, with no library: the image data goes into stored
// (uncompressed) deflate blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// `rgb` holds width * height pixels of three bytes (red, green, blue), the top row first.
std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgb);
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size);
std::uint32_t Adler32(const std::uint8_t* data, std::size_t size);
bool SaveBytesToFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
