// Names that are no disk file: a Linux file whose name Windows takes for a device (aux.dcf opens
// the serial port), and a named pipe (FIFO), made on the Linux side as a user's shell makes them.
#pragma once

#include <windows.h>

#include <string>

#include <gtest/gtest.h>

// Makes an empty file at `path` whose name is a device's (aux.dcf, com1.dcf): written in the long
// form, which names the file itself and no device.
[[nodiscard]] ::testing::AssertionResult MakeFileNamedLikeADevice(const std::string& path);
// Makes folder + name a named pipe with Linux's mkfifo (under Wine only), and waits until it is
// made.
[[nodiscard]] ::testing::AssertionResult MakeNamedPipe(const std::string& folder, const std::string& name);
// What opening `path` for reading gives this program: the handle's GetFileType, or
// FILE_TYPE_UNKNOWN with the open's error in *error. The handle is closed again at once.
DWORD FileTypeOpened(const std::string& path, DWORD* error);
