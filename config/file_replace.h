// Saving a file so that it either replaces the old one whole or leaves it as it was: the bytes go
// into a new file beside the target, which takes the target's place only once all of them are on
// disk. The target is the file the path finally names: a path that names a link saves into the
// file the link points to, and the link stays. Paths are taken in the user's code page and used
// through the wide calls in their long form ("\\?\"), so a target of any length the file dialog
// returns leaves room for the new file.
#pragma once

#include <windows.h>

#include <cstddef>

constexpr int kLongPathChars = 1024;

struct PendingFile {
    HANDLE handle;
    bool replacesFile;  // the target exists: the new file takes over what the old one carries
    WCHAR target[kLongPathChars];
    WCHAR temporary[kLongPathChars];
};

// Opens the new file beside the file `path` finally names, with the old file's attributes. False
// when the target exists but cannot be written or has the read-only attribute, or no new file
// can be made in its folder; nothing is left behind then.
bool BeginReplace(const char* path, PendingFile* file);
// Appends bytes to the new file: the write function of a byte sink whose context is the file.
bool WritePending(void* context, const unsigned char* bytes, std::size_t size);
// Flushes and closes the new file and puts it in the target's place: with ReplaceFileW over an
// existing target, which carries its access list, creation time and streams over, else (or
// where the file system refuses that) by a move. False when any of it failed; the new file is
// removed then and the target is as it was. Only where the system's replace fails half-way, the
// old file already gone, is the new one moved in all the same, or left under its own name when
// even that fails, as it then holds the only copy.
bool CommitReplace(PendingFile* file);
// Closes and removes the new file; the target is untouched.
void AbandonReplace(PendingFile* file);
