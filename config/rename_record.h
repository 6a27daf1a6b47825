// The record that renames an open file onto a path, as the system reads it: FILE_RENAME_INFO
// (and FILE_RENAME_INFORMATION_EX, the same bytes with flags) of the 32-bit program, built byte
// by byte little-endian so that its layout is fixed here and can be checked on any machine.
//   offset 0   flags (the plain record's ReplaceIfExists is its first byte)
//   offset 4   root folder handle, 0: the name is a full path
//   offset 8   the name's length in bytes, without a terminator
//   offset 12  the name in UTF-16, in the system's own form "\??\C:\..." or "\??\UNC\..."
// config/file_replace.cpp checks these offsets against the Windows structure.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t kRenameFlagsOffset = 0;
constexpr std::size_t kRenameRootOffset = 4;
constexpr std::size_t kRenameLengthOffset = 8;
constexpr std::size_t kRenameNameOffset = 12;

// FILE_RENAME_FLAG_REPLACE_IF_EXISTS, also the plain record's ReplaceIfExists = TRUE.
constexpr std::uint32_t kRenameReplaceIfExists = 0x1;
// FILE_RENAME_FLAG_POSIX_SEMANTICS: the old file's name goes at once, even while others hold it.
constexpr std::uint32_t kRenamePosixSemantics = 0x2;

// Writes the record that renames onto `path` (`length` UTF-16 units, in the long form "\\?\..."
// or a device form "\\.\...", which both become "\??\...") with `flags` into `out`, and a
// terminator after the name that the length leaves out. Gives the record's size in bytes, 0 when
// the path has neither form or the record does not fit in `capacity` bytes.
std::size_t BuildRenameRecord(const char16_t* path, std::size_t length, std::uint32_t flags, unsigned char* out,
                              std::size_t capacity);
