/*
 * Builds a path of an exact length by nesting folders under a temporary one and padding the file
 * name to fill what remains.
 */
#include "tests/window/long_paths.h"

#include <windows.h>

#include "tests/window/file_bytes.h"
#include "tests/window/folders.h"
#include "tests/window/wide_text.h"

::testing::AssertionResult MakeFileOfPathLength(const char* name, std::size_t units, const std::string& bytes,
                                                std::wstring* path) {
    // Folders of 200 units until a file name of 8 units or more is left; the long form reaches them.
    std::wstring folder = L"\\\\?\\" + Widen(MakeTempFolder(name));
    // The 4 is the prefix, the 1 the backslash. From a plain folder of 50 units with 300 asked,
    // one pass gives 251 and leaves 49 for the name, which can never need more than 208.
    while (folder.size() - 4 + 200 + 1 + 8 <= units) {
        folder += std::wstring(200, L'd') + L"\\";
        if (!CreateDirectoryW(folder.c_str(), nullptr)) {
            return ::testing::AssertionFailure() << "cannot make a folder " << folder.size() << " units long (error "
                                                 << GetLastError() << ")";
        }
    }
    const std::wstring plainFolder = folder.substr(4);
    // True only if the starting folder was already too long, as each pass above leaves at least 8
    // units.
    if (plainFolder.size() + 8 > units) {
        return ::testing::AssertionFailure() << "the temporary folder is too long for a path of " << units << " units";
    }
    *path = plainFolder + std::wstring(units - plainFolder.size(), L'n');
    if (!WriteFileBytes(L"\\\\?\\" + *path, bytes)) {
        return ::testing::AssertionFailure() << "cannot write a file whose path is " << units << " units long";
    }
    return ::testing::AssertionSuccess();
}
