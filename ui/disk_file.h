#pragma once

#include <windows.h>

// A configuration file is an ordinary file on a disk. A name such as COM1, AUX or aux.dcf opens a
// device whose read can wait for ever, and a pipe's read waits for a writer, so the file commands
// refuse every handle that is not a disk file before they read or write anything.
inline bool IsDiskFile(HANDLE file) { return GetFileType(file) == FILE_TYPE_DISK; }
