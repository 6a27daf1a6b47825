// The files the shell hands to the program: the one its command line names, and those dropped
// onto the main window. The main window loads them as File > Load loads a chosen file.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include "ui/ansi_path.h"

// Posted to the main window once it stands, so that the command line's file loads inside the
// message loop: its messages are then owned by the window, as Load's are.
constexpr UINT kOpenCommandLineFileMessage = WM_APP;

// Lets the window take dropped files and posts it kOpenCommandLineFileMessage.
void AcceptFilesFromShell(HWND mainWindow);
// The first argument after the program's own name, made absolute against the current folder;
// false when there is none. Further arguments are ignored.
bool CommandLineFile(ShellPath* path);
// The first of the dropped files; false when the drop names none. The drop is finished, which
// frees it, on every path.
bool TakeFirstDroppedFile(HDROP drop, ShellPath* path);
