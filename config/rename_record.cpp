/*
 * Turns a long-form or device path into the bytes of a rename record; the path's form and the
 * sizes are checked before the first write, so a refusal leaves the buffer untouched.
 */
#include "config/rename_record.h"

namespace {

void PutLittleEndian32(unsigned char* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

void PutUnit(unsigned char* at, char16_t unit) {
    at[0] = static_cast<unsigned char>(unit & 0xFF);
    at[1] = static_cast<unsigned char>(unit >> 8);
}

}  // namespace

std::size_t BuildRenameRecord(const char16_t* path, std::size_t length, std::uint32_t flags, unsigned char* out,
                              std::size_t capacity) {
    // "\\?\" and "\\.\" both name the system's root of DOS names, which it spells "\??\".
    if (length < 4 || path[0] != u'\\' || path[1] != u'\\' || (path[2] != u'?' && path[2] != u'.') ||
        path[3] != u'\\') {
        return 0;
    }
    // The name and its terminator follow the fixed fields; the length field counts bytes.
    if (capacity < kRenameNameOffset + 2 || length > (capacity - kRenameNameOffset - 2) / 2) return 0;
    const std::size_t nameBytes = length * 2;
    // Reachable only where size_t is wider than the four-byte length field.
    if (nameBytes > 0xFFFFFFFFu) return 0;
    PutLittleEndian32(out + kRenameFlagsOffset, flags);
    PutLittleEndian32(out + kRenameRootOffset, 0);
    PutLittleEndian32(out + kRenameLengthOffset, static_cast<std::uint32_t>(nameBytes));
    unsigned char* name = out + kRenameNameOffset;
    PutUnit(name, u'\\');
    PutUnit(name + 2, u'?');
    PutUnit(name + 4, u'?');
    PutUnit(name + 6, u'\\');
    // The new prefix is as long as the old, so each later unit keeps its index: unit 4 goes to
    // name + 8.
    for (std::size_t i = 4; i < length; ++i) PutUnit(name + 2 * i, path[i]);
    PutUnit(name + nameBytes, 0);
    // For "\\?\C:\a", 8 units, this is 12 + 16 + 2 = 30, while the length field holds 16.
    return kRenameNameOffset + nameBytes + 2;
}
