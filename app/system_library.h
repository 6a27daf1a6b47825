// Libraries from the system folder only. A program run from Downloads shares its folder with
// whatever a browser saved there, and a file named like a library that is no KnownDLL would
// otherwise be loaded from that folder first, and run as the user.
#pragma once

#include <windows.h>

// First thing in WinMain: every later load that names no path, by the program or by the system's
// libraries on its behalf, searches the system folder alone (never the program's folder nor the
// current one).
void NarrowLibrarySearch();

// The library `name` (such as L"oleacc.dll") from the system folder, and the libraries it
// imports from there too; null when it cannot be had there. Never freed: what it made may live as
// long as the process.
HMODULE LoadSystemLibrary(const wchar_t* name);
