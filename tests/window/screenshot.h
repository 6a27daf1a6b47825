// Pictures of the program's windows, as the screen shows them.
#pragma once

#include <windows.h>

#include <string>

#include <gtest/gtest.h>

// Saves a picture of the window, its frame included, as a PNG file (folders are created).
// The picture is read from the screen once the window has no pending repaint and two readings
// agree. Fails when there is no window, the screen cannot be read, the picture is of one colour
// only (nothing drawn there) or the file cannot be written.
[[nodiscard]] ::testing::AssertionResult SaveWindowPng(HWND window, const std::string& path);
