#include "tests/window/file_bytes.h"

#include <windows.h>

#include "tests/window/watchdog.h"

namespace {

// A file is read or written whole in well under this; one that blocks (a pipe, a device that
// answers to the name) is the watchdog's.
constexpr DWORD kFileStepMs = 10000;

// Owns `file` from here on. A string too long for a DWORD also returns false, since the count
// written cannot equal its size.
bool WriteWhole(HANDLE file, const std::string& bytes) {
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    // Closed before the result is judged, so a failed write does not leak the handle.
    const BOOL closed = CloseHandle(file);
    return ok && closed && written == bytes.size();
}

std::string ReadWhole(HANDLE file, bool* exists) {
    std::string bytes;
    // Set from the open alone: an empty file gives "" with true, a missing one "" with false.
    if (exists) *exists = file != INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
    CloseHandle(file);
    return bytes;
}

// Without FILE_SHARE_WRITE the open would fail while another handle has the file open for writing.
constexpr DWORD kReadSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;

}  // namespace

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    const WatchedStep step(("writing the file " + path).c_str(), kFileStepMs);
    return WriteWhole(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr),
                      bytes);
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    const WatchedStep step("writing a file named in UTF-16 (WriteFileBytes)", kFileStepMs);
    return WriteWhole(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr),
                      bytes);
}

std::string ReadFileBytes(const std::string& path, bool* exists) {
    const WatchedStep step(("reading the file " + path).c_str(), kFileStepMs);
    return ReadWhole(
        CreateFileA(path.c_str(), GENERIC_READ, kReadSharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
        exists);
}

std::string ReadFileBytes(const std::wstring& path, bool* exists) {
    const WatchedStep step("reading a file named in UTF-16 (ReadFileBytes)", kFileStepMs);
    return ReadWhole(
        CreateFileW(path.c_str(), GENERIC_READ, kReadSharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
        exists);
}

void AppendInt32(std::string& out, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    // Lowest byte first: 258 (0x102) appends 02 01 00 00, and -2 appends FE FF FF FF.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((bits >> shift) & 0xFF));
}
