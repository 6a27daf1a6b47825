// Files the tests write and read whole, as bytes, and the little-endian fields the tests build
// file images from (apart from the program's encoder, so its faults cannot hide in the check).
#pragma once

#include <cstdint>
#include <string>

// Writes `bytes` as the whole file at `path` (a Windows path); false when any step fails.
bool WriteFileBytes(const std::string& path, const std::string& bytes);
// The whole file; *exists (when given) is false when it cannot be opened.
std::string ReadFileBytes(const std::string& path, bool* exists = nullptr);
// The same for a path in UTF-16, which may hold characters the ANSI code page lacks.
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
std::string ReadFileBytes(const std::wstring& path, bool* exists = nullptr);
// Appends `value` as a signed 32-bit little-endian field.
void AppendInt32(std::string& out, std::int32_t value);
