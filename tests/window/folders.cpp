/*
 * Finds, creates, empties and lists the folders the tests work in. Folder strings carry their
 * trailing backslash throughout, so a name or a search pattern is simply appended. MakeTempFolder
 * clears what an earlier run left, first through Win32 and then, under Wine, through the Linux
 * shell, before it creates the folder anew.
 */
#include "tests/window/folders.h"

#include <windows.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "tests/window/linux_files.h"
#include "tests/window/wide_text.h"

namespace {

// Works depth first, because RemoveDirectoryA takes only an empty folder. Failures are not
// reported here; MakeTempFolder notices a folder that stayed.
void RemoveFolderTree(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            // In a do-while, continue still evaluates the condition, so the search moves on.
            // Following "." would recurse without end.
            if (name == "." || name == "..") continue;
            const std::string path = folder + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveFolderTree(path + "\\");
            } else {
                // DeleteFileA refuses a read-only file.
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(find, &entry));
        // An open search handle can keep the folder from being removed.
        FindClose(find);
    }
    RemoveDirectoryA(folder.c_str());
}

}  // namespace

std::string TestProgramFolder() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    const std::size_t slash = folder.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

std::string MakeTempFolder(const char* name) {
    char temp[MAX_PATH] = {};
    const DWORD length = GetTempPathA(MAX_PATH, temp);
    const std::string root = std::string(temp, length) + "vornak-window-tests\\";
    CreateDirectoryA(root.c_str(), nullptr);
    const std::string folder = root + name + "\\";
    RemoveFolderTree(folder);
    // A dangling link or a pipe that an earlier run left in a kept session is not seen by Win32
    // under Wine, so the folder stays; the Linux side removes it.
    if (GetFileAttributesA(folder.c_str()) != INVALID_FILE_ATTRIBUTES && RunningUnderWine()) {
        EXPECT_TRUE(RunLinuxShell(root, std::string("rm -rf '") + name + "'"));
    }
    // This fails on a folder that still exists, so leftovers show up as a test failure.
    if (!CreateDirectoryA(folder.c_str(), nullptr)) {
        ADD_FAILURE() << "could not create the folder " << folder << " (error " << GetLastError() << ")";
    }
    return folder;
}

void CreateFoldersOf(const std::string& filePath) {
    // Starting at index 3 skips the root "C:\". For "C:\a\b.txt" the only hit is index 4, which
    // creates "C:\a"; the last part is never made a folder.
    for (std::size_t at = filePath.find_first_of("\\/", 3); at != std::string::npos;
         at = filePath.find_first_of("\\/", at + 1)) {
        CreateDirectoryA(filePath.substr(0, at).c_str(), nullptr);
    }
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

std::string ShortPathOf(const std::wstring& path) {
    wchar_t shortPath[1024] = {};
    const DWORD length = GetShortPathNameW(path.c_str(), shortPath, 1024);
    // When the buffer is too small, the call returns the size it needs, so 1024 or more means no
    // usable text.
    return length > 0 && length < 1024 ? Narrow(shortPath, static_cast<int>(length)) : std::string();
}

// Without a backslash, npos + 1 wraps to 0 and the whole text is returned.
std::string FileNameOf(const std::string& path) { return path.substr(path.find_last_of('\\') + 1); }

bool FolderHasEntryLike(const std::string& folder, const char* pattern) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}
