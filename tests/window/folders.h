// The folders the tests work in.
#pragma once

#include <string>
#include <vector>

// The folder of this test program (vornak.exe is built beside it), with a trailing backslash.
std::string TestProgramFolder();
// A fresh, empty folder for this test (Windows path, with a trailing backslash).
std::string MakeTempFolder(const char* name);
// Creates the folders on the way to `filePath`, which may exist already.
void CreateFoldersOf(const std::string& filePath);
// The short name of an existing file, in the ANSI code page (its long-form prefix "\\?\" kept
// when the path has one); empty when it has none.
std::string ShortPathOf(const std::wstring& path);
// The last part of a Windows path: the file's name, as a file dialog offers it.
std::string FileNameOf(const std::string& path);
// The names of a folder's entries (folder with its trailing backslash), sorted, without "." and
// "..": what a save left beside its file.
std::vector<std::string> FolderEntries(const std::string& folder);
// Whether the folder holds an entry whose name matches `pattern` ("~vnk*"), hidden ones too.
bool FolderHasEntryLike(const std::string& folder, const char* pattern);
