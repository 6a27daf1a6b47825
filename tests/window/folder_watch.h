// A watch on a folder that tells which entries were made in it, also those made and removed
// again in between (a temporary file), as the system reports them to any program.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

struct FolderWatch {
    std::string folder;  // with its trailing backslash
    HANDLE handle = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped{};
    alignas(DWORD) unsigned char changes[32768];
};

// Starts watching `folder` (with its trailing backslash) for names made in it.
[[nodiscard]] ::testing::AssertionResult StartFolderWatch(const std::string& folder, FolderWatch* watch);
// The names made in the folder since the watch started, in order. To know that every change
// before the call has been reported, it makes a file of its own there and reads until the
// report of that one (which is not among the names); then the watch ends.
[[nodiscard]] ::testing::AssertionResult NamesMadeInFolder(FolderWatch* watch, std::vector<std::string>* made);
// Ends the watch (also when NamesMadeInFolder was not called).
void StopFolderWatch(FolderWatch* watch);
