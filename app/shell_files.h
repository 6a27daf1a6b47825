// The files the shell hands to the program: the one its command line names, and those dropped
// onto the main window. The main window loads them as File > Load loads a chosen file.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <vector>

// Posted to the main window once it stands, so that the command line's file loads inside the
// message loop: its messages are then owned by the window, as Load's are.
constexpr UINT kOpenCommandLineFileMessage = WM_APP;

// Lets the window take dropped files and posts it kOpenCommandLineFileMessage.
void AcceptFilesFromShell(HWND mainWindow);
// The first argument after the program's own name, made absolute against the current folder,
// with its NUL; empty when there is none. Further arguments are ignored.
std::vector<WCHAR> CommandLineFile();
// The first of the dropped files, with its NUL (empty when the drop names none); the drop is
// finished, which frees it, on every path.
std::vector<WCHAR> TakeFirstDroppedFile(HDROP drop);
