#include "config/file_commands.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "config/config_codec.h"
#include "config/config_window.h"
#include "config/file_replace.h"
#include "text/text_field.h"
#include "ui/ansi_path.h"
#include "ui/disk_file.h"
#include "ui/platform.h"

namespace {

// Sized as the structure without pvReserved, dwReserved and FlagsEx, which every version of
// the common dialogs accepts.
constexpr DWORD kFileDialogStructSize = offsetof(OPENFILENAMEA, pvReserved);
static_assert(sizeof(void*) != 4 || kFileDialogStructSize == 76, "the 32-bit program passes 76");

constexpr char kFileFilter[] = "Vornak Configuration Files (*.dcf)\0*.dcf\0All Files (*.*)\0*.*\0";
constexpr const char* kWriteFailedText = "Could not write the file. The configuration list was not saved.";
constexpr const char* kInUseText = "Another program is using the file. The configuration list was not saved.";
constexpr const char* kCannotReadFormat = "Could not open file '%s' for reading (%s)";

// Any path the narrow file calls take fits the shared name, so a file opened from the shell can
// be offered by the next dialog.
static_assert(kFileNameBufferSize >= MAX_PATH, "the shared name holds the longest path");

// Closes a low-level file handle on every path out of a function.
struct FileHandle {
    int fd = -1;
    FileHandle() = default;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (fd >= 0) _close(fd);
    }
};

// Reads from a low-level file handle for the codec, in pieces that _read takes.
std::size_t ReadFromFile(void* context, unsigned char* into, std::size_t bytes) {
    const int fd = *static_cast<const int*>(context);
    std::size_t total = 0;
    while (total < bytes) {
        const std::size_t left = bytes - total;
        const unsigned piece = left < 0x40000000u ? static_cast<unsigned>(left) : 0x40000000u;
        const int got = _read(fd, into + total, piece);
        if (got <= 0) break;
        total += static_cast<std::size_t>(got);
    }
    return total;
}

enum class SaveResult { Saved, CannotOpen, WriteFailed, InUse };

SaveResult SaveToPath(const char* path, const MainWindowState* state) {
    PendingFile file;
    if (!BeginReplace(path, &file)) return SaveResult::CannotOpen;
    if (!WriteConfigFile(state->configs, state->configCount, ConfigByteSink{&file, WritePending})) {
        AbandonReplace(&file);
        return SaveResult::WriteFailed;
    }
    switch (CommitReplace(&file)) {
    case CommitResult::Replaced:
        return SaveResult::Saved;
    case CommitResult::InUse:
        return SaveResult::InUse;
    case CommitResult::Failed:
        break;
    }
    return SaveResult::WriteFailed;
}

// Whether `path` names a device rather than a file: the system's full path of it is "\\.\...".
bool NamesADevice(const char* path) {
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path, MAX_PATH, full, nullptr);
    return length > 0 && length < MAX_PATH && std::strncmp(full, "\\\\.\\", 4) == 0;
}

// Opens the file and reads it through the codec into *status; false, with errno set, when the
// file cannot be opened or is no disk file.
bool LoadFromPath(const char* path, ConfigFileStatus* status, ConfigRecord** records, std::int32_t* count) {
    FileHandle file;
    file.fd = _open(path, _O_RDONLY | _O_BINARY);
    if (file.fd < 0) {
        // A device that does not open here (the console's names in a program without a console,
        // a pipe whose every instance is taken) is refused as every other device is; one that is
        // not there at all is missing, as any file.
        if (errno != ENOENT && NamesADevice(path)) errno = EACCES;
        return false;
    }
    // The open of a device or a pipe comes back at once, its read may not. A folder, the other
    // name that is no file, is refused with this error too.
    if (!IsDiskFile(reinterpret_cast<HANDLE>(_get_osfhandle(file.fd)))) {
        errno = EACCES;
        return false;
    }
    const long long length = _filelengthi64(file.fd);
    const ConfigByteSource source{&file.fd, ReadFromFile, length < 0 ? 0u : static_cast<std::uint64_t>(length)};
    *status = ReadConfigFile(source, records, count);
    return true;
}

using FileDialogFn = BOOL(APIENTRY*)(LPOPENFILENAMEA);

// Runs the Open or Save dialog on a copy of the shared block and of its name buffer: the main
// window may be closed while the dialog is open, which frees the originals. The name goes back
// into the shared buffer, so the next dialog opens with it. False when cancelled or when the
// window is gone; else `path` holds the chosen file.
bool RunFileDialog(HWND hwnd, MainWindowState* state, const char* title, FileDialogFn run,
                   char (&path)[kFileNameBufferSize]) {
    state->fileDialog.lpstrTitle = title;
    OPENFILENAMEA dialog = state->fileDialog;
    std::memcpy(path, state->fileDialog.lpstrFile, sizeof path);
    dialog.lpstrFile = path;
    dialog.nMaxFile = sizeof path;
    const bool chosen = run(&dialog) != 0;
    if (!MainWindowStands(hwnd)) return false;
    path[sizeof path - 1] = '\0';
    std::memcpy(state->fileDialog.lpstrFile, path, sizeof path);
    return chosen;
}

}  // namespace

bool InitFileDialog(HWND hwnd, MainWindowState* state) {
    auto* fileName = static_cast<char*>(std::calloc(kFileNameBufferSize, 1));
    if (!fileName) return false;
    OPENFILENAMEA& dialog = state->fileDialog;
    dialog = OPENFILENAMEA{};
    dialog.lStructSize = kFileDialogStructSize;
    dialog.hwndOwner = hwnd;
    dialog.hInstance = appInstance;
    dialog.lpstrFilter = kFileFilter;
    dialog.nFilterIndex = 0;
    dialog.lpstrFile = fileName;
    dialog.nMaxFile = kFileNameBufferSize;
    dialog.Flags = 0;
    dialog.lpstrDefExt = "dcf";
    return true;
}

void SaveConfigFile(HWND hwnd, MainWindowState* state) {
    if (state->configCount <= 0) {
        ShowNoticeMessage(hwnd, "You cannot save an empty configuration list.");
        return;
    }
    char path[kFileNameBufferSize];
    if (!RunFileDialog(hwnd, state, "Save Vornak Configuration", GetSaveFileNameA, path)) return;

    switch (SaveToPath(path, state)) {
    case SaveResult::Saved:
        ShowNoticeMessage(hwnd, "Configuration saved.");
        break;
    case SaveResult::CannotOpen:
        ShowNoticeMessage(hwnd, "Could not open file for writing");
        break;
    case SaveResult::WriteFailed:
        ShowErrorMessage(hwnd, kWriteFailedText);
        break;
    case SaveResult::InUse:
        ShowErrorMessage(hwnd, kInUseText);
        break;
    }
}

void LoadConfigFile(HWND hwnd, MainWindowState* state) {
    char path[kFileNameBufferSize];
    if (!RunFileDialog(hwnd, state, "Load Vornak Configuration", GetOpenFileNameA, path)) return;
    LoadConfigFromPath(hwnd, state, path);
}

void LoadConfigFromPath(HWND hwnd, MainWindowState* state, const char* path) {
    // The next Load or Save dialog starts at this file, as after a choice in the dialog.
    const void* end = std::memchr(path, '\0', kFileNameBufferSize);
    if (end && path != state->fileDialog.lpstrFile) {
        std::memcpy(state->fileDialog.lpstrFile, path, static_cast<const char*>(end) - path + 1);
    }

    ConfigRecord* records = nullptr;
    std::int32_t count = 0;
    ConfigFileStatus status = ConfigFileStatus::NotConfigFile;
    if (!LoadFromPath(path, &status, &records, &count)) {
        ShowFormattedMessage(hwnd, kCannotReadFormat, "Notice", MB_OK, path, std::strerror(errno));
        return;
    }
    switch (status) {
    case ConfigFileStatus::Ok:
        break;
    case ConfigFileStatus::NotConfigFile:
        ShowErrorMessage(hwnd, "File is not a Vornak configuration file.");
        return;
    case ConfigFileStatus::Damaged:
        ShowErrorMessage(hwnd, "The file is damaged: it holds fewer records than its header says.");
        return;
    case ConfigFileStatus::OutOfMemory:
        ShowErrorMessage(hwnd, "Not enough memory to load the file.");
        return;
    }

    ClearConfigs(hwnd, state);
    state->configs = records;
    state->configCount = count;
    RefillConfigCombo(hwnd, state, count > 0 ? ReadTextField(records[0].name).text : "");
    ApplySelectedConfig(hwnd, state);
}

void LoadConfigFromShell(HWND hwnd, MainWindowState* state, const ShellPath& shellPath) {
    char path[kAnsiPathBytes];
    if (const int error = NameInAnsiCodePage(shellPath, path)) {
        ShowFormattedMessage(hwnd, kCannotReadFormat, "Notice", MB_OK, path, std::strerror(error));
        return;
    }
    LoadConfigFromPath(hwnd, state, path);
}
