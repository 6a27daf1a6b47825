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
    bool posixRenameRefused;  // the volume refused the POSIX-semantics rename: the plain one then
    bool keepsCreationTime;  // the target exists: the new file is given its creation time
    FILETIME created;
    WCHAR target[kLongPathChars];
    WCHAR temporary[kLongPathChars];
};

// How a commit ended. InUse: another program held the target for the whole of the wait a player
// does not notice (about a second), so it could not be replaced; nothing changed.
enum class CommitResult { Replaced, InUse, Failed };

// Opens the new file beside the file `path` finally names, with the old file's attributes. A
// dangling link names the file it points to where that file's folder exists. False when the
// target exists but cannot be written, has the read-only attribute or is no disk file (a device,
// a pipe), or no new file can be made in its folder or marked to go with the program; nothing is
// left behind then. A target that another program holds open is no refusal: the commit waits.
bool BeginReplace(const char* path, PendingFile* file);
// Appends bytes to the new file: the write function of a byte sink whose context is the file.
bool WritePending(void* context, const unsigned char* bytes, std::size_t size);
// Gives the new file the old one's creation time, flushes and closes it, and puts it in the
// target's place with one rename that replaces the old file, so the name holds the old file or
// the new one at every instant. While another program holds the target so that it cannot be
// replaced, it tries again for about a second. Unless Replaced, the new file is removed and the
// target is as it was.
CommitResult CommitReplace(PendingFile* file);
// Closes and removes the new file; the target is untouched.
void AbandonReplace(PendingFile* file);
