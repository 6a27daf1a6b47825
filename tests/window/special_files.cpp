#include "tests/window/special_files.h"

#include "tests/window/file_bytes.h"
#include "tests/window/linux_files.h"
#include "tests/window/wide_text.h"

::testing::AssertionResult MakeFileNamedLikeADevice(const std::string& path) {
    if (WriteFileBytes(L"\\\\?\\" + Widen(path), "")) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "could not make the file " << path << " (error " << GetLastError() << ")";
}

::testing::AssertionResult MakeNamedPipe(const std::string& folder, const std::string& name) {
    if (!RunningUnderWine()) {
        return ::testing::AssertionFailure() << "a named pipe in a folder is made on the Linux side, under Wine";
    }
    return RunLinuxShell(folder, "mkfifo '" + name + "'");
}

DWORD FileTypeOpened(const std::string& path, DWORD* error) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    *error = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    if (file == INVALID_HANDLE_VALUE) return FILE_TYPE_UNKNOWN;
    const DWORD type = GetFileType(file);
    CloseHandle(file);
    return type;
}
