// Names that screen readers read for the main window's controls: each row control says its row
// and column ("Row 3 sides", "Row 5 copy") and the list box says "Configuration". Nothing that
// shows changes.
#pragma once

#include <windows.h>

#include "ui/main_window_state.h"

// Run once, from InitMainWindow, with the row tables filled. The edits get a hidden static label
// just before each in z-order, which the standard accessible object of an edit takes as its
// name; the other unnamed controls answer WM_GETOBJECT with their standard object wearing the
// name. A control that cannot be named keeps the object it had.
void NameMainWindowControls(HWND dialog, const MainWindowState* state);
