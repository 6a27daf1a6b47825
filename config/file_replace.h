// Saving a file so that it either replaces the old one whole or leaves it as it was: the bytes go
// into a new file beside the target, which is moved over the target only once all of them are on
// disk. Paths are taken in the user's code page and used through the wide calls in their long
// form ("\\?\"), so a target of any length the file dialog returns leaves room for the new file.
#pragma once

#include <windows.h>

#include <cstddef>

constexpr int kLongPathChars = 1024;

struct PendingFile {
    HANDLE handle;
    WCHAR target[kLongPathChars];
    WCHAR temporary[kLongPathChars];
};

// Opens the new file beside `path`. False when the target exists but cannot be written, or no new
// file can be made in its folder; nothing is left behind then.
bool BeginReplace(const char* path, PendingFile* file);
// Appends bytes to the new file: the write function of a byte sink whose context is the file.
bool WritePending(void* context, const unsigned char* bytes, std::size_t size);
// Flushes and closes the new file and moves it over the target. False when any of it failed; the
// new file is removed then and the target is as it was.
bool CommitReplace(PendingFile* file);
// Closes and removes the new file; the target is untouched.
void AbandonReplace(PendingFile* file);
