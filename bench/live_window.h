// The program's own main window, made in a benchmark as WinMain makes it (common controls, the
// COM apartment, the dialog from the program's template with its window procedure), so that what
// is timed there is what vornak.exe runs, names and subclasses included.
#pragma once

#include <windows.h>

// Null when the window could not be made. The benchmark links the program's resources.
HWND MakeLiveMainWindow();
// Destroys the window and leaves the apartment.
void EndLiveMainWindow(HWND mainWindow);
