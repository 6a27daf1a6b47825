// Naming a file that the shell hands over in UTF-16 (a command line, a drop) for the narrow file
// calls, in the ANSI code page: exactly, or by its short name, and never as another file.
#pragma once

#include <windows.h>

// The longest short name looked up, and the most of a path a message shows, in UTF-16 units
// with the NUL.
constexpr int kWidePathChars = 1024;
// Room for that many units in the ANSI code page: three bytes for a unit at most (UTF-8).
constexpr int kAnsiPathBytes = 3 * kWidePathChars;

// A path the shell hands over, in a buffer of its own: `whole` is false when it was longer than
// the buffer and `text` holds only its beginning, which then names no file.
struct ShellPath {
    WCHAR text[kWidePathChars];
    bool whole;
};

// Puts the name of the file at `widePath` (of any length) into `path` and returns 0: the path
// itself when the code page holds it exactly, else its short name when that does; either no
// longer than the narrow file calls take (MAX_PATH - 1 bytes). Otherwise returns the error number
// an open would meet (ENOENT for a file that is not there, EILSEQ for a name the code page cannot
// hold, ENAMETOOLONG for one too long, EACCES), and `path` holds the path as near as the code
// page shows it, for the message: no file call may be given it.
int NameInAnsiCodePage(const WCHAR* widePath, char (&path)[kAnsiPathBytes]);
// The same for a path from the shell; one cut to fit its buffer is refused as too long.
int NameInAnsiCodePage(const ShellPath& shellPath, char (&path)[kAnsiPathBytes]);
