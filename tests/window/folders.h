// The folders the tests work in.
#pragma once

#include <string>

// The folder of this test program (vornak.exe is built beside it), with a trailing backslash.
std::string TestProgramFolder();
// A fresh, empty folder for this test (Windows path, with a trailing backslash).
std::string MakeTempFolder(const char* name);
// Creates the folders on the way to `filePath`, which may exist already.
void CreateFoldersOf(const std::string& filePath);
