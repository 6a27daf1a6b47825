/*
 * Saves the window's configuration list to a file the user picks and loads one back, reporting the
 * outcome in message boxes. Saving encodes the list into a temporary file that then replaces the
 * chosen one. Loading builds a complete new array, and the window's list is exchanged for it only
 * after every record has been read. Both directions share one dialog block in the window state, so
 * InitFileDialog has to succeed before either is used, and the name picked in one is still in the
 * buffer when the other opens.
 */
#include "config/config_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/platform.h"
#include "config/config_codec.h"
#include "config/config_window.h"
#include "dice/text_field.h"

namespace {

// Sized as the structure without pvReserved, dwReserved and FlagsEx, which every version of
// the common dialogs accepts.
constexpr DWORD kFileDialogStructSize = offsetof(OPENFILENAMEA, pvReserved);
// With 4-byte pointers, eighteen 4-byte members and two 2-byte ones precede pvReserved: 18 * 4 + 2
// * 2 = 76.
static_assert(sizeof(void*) != 4 || kFileDialogStructSize == 76, "the 32-bit program passes 76");

// Label and pattern pairs, each ended by a NUL. The list ends at an empty string, which the
// written final \0 and the literal's own terminator form together.
constexpr char kFileFilter[] = "Vornak Configuration Files (*.dcf)\0*.dcf\0All Files (*.*)\0*.*\0";
constexpr const char* kWriteFailedText = "Could not write the file. The configuration list was not saved.";

// Closes a low-level file handle on every path out of a function.
struct FileHandle {
    // -1 means no handle is held, so the destructor leaves it alone.
    int fd = -1;
    FileHandle() = default;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (fd >= 0) _close(fd);
    }
    // Closes now and tells whether the close succeeded.
    bool Close() {
        const int result = _close(fd);
        // Forgetting the handle keeps the destructor from closing the same number a second time.
        fd = -1;
        return result == 0;
    }
};

// A failed write returns -1 and a full disk can give a short count; neither equals size, so both
// count as failure.
bool WriteAll(int fd, const void* bytes, unsigned size) {
    return _write(fd, bytes, size) == static_cast<int>(size);
}

// Reads up to `size` bytes; returns how many came before the end of the file.
unsigned ReadUpTo(int fd, void* bytes, unsigned size) {
    auto* out = static_cast<unsigned char*>(bytes);
    unsigned total = 0;
    while (total < size) {
        // _read may deliver less than asked before the end, hence the loop. An error (-1) stops it
        // just as the end of the file (0) does, so callers see only a short count.
        const int got = _read(fd, out + total, size - total);
        if (got <= 0) break;
        total += static_cast<unsigned>(got);
    }
    return total;
}

// The folder part of a path, with its trailing separator, for a sibling temporary file.
void FolderOf(const char* path, char* folder, std::size_t folderSize) {
    std::snprintf(folder, folderSize, "%s", path);
    char* slash = std::strrchr(folder, '\\');
    char* other = std::strrchr(folder, '/');
    // Whichever separator comes last wins: "C:\a/b.dcf" gives "C:\a/". A bare "b.dcf" has none and
    // gives ".".
    if (other > slash) slash = other;
    if (slash) {
        slash[1] = '\0';
    } else {
        std::snprintf(folder, folderSize, ".");
    }
}

bool WriteConfigs(int fd, const MainWindowState* state) {
    unsigned char header[kConfigHeaderSize];
    EncodeConfigHeader(state->configCount, header);
    if (!WriteAll(fd, header, sizeof header)) return false;
    for (std::int32_t i = 0; i < state->configCount; ++i) {
        unsigned char record[kConfigRecordSize];
        EncodeConfigRecord(state->configs[i], record);
        if (!WriteAll(fd, record, sizeof record)) return false;
    }
    // Forces the written data to disk before the caller lets this file replace the old one.
    return _commit(fd) == 0;
}

enum class SaveResult { Saved, CannotOpen, WriteFailed };

// The list goes into a new file beside the chosen one, which it replaces only once every byte
// is on disk: a failed save leaves the old file as it was.
SaveResult SaveToPath(const char* path, const MainWindowState* state) {
    {
        // An existing target that cannot be written (read-only, a folder) is refused up front.
        FileHandle probe;
        // Without _O_CREAT a missing target is not created; it fails with ENOENT, which is fine
        // for a new file. The inner block closes the probe before the replacement, which an open
        // handle on the target could block.
        probe.fd = _open(path, _O_WRONLY | _O_BINARY);
        if (probe.fd < 0 && errno != ENOENT) return SaveResult::CannotOpen;
    }
    char folder[MAX_PATH];
    FolderOf(path, folder, sizeof folder);
    char temporary[MAX_PATH];
    // The 0 makes Windows pick a unique name and create the empty file, so the _open below needs
    // no _O_CREAT and each failure from here on must delete it.
    if (GetTempFileNameA(folder, "vnk", 0, temporary) == 0) return SaveResult::CannotOpen;

    FileHandle file;
    file.fd = _open(temporary, _O_WRONLY | _O_BINARY | _O_TRUNC);
    if (file.fd < 0) {
        DeleteFileA(temporary);
        return SaveResult::CannotOpen;
    }
    const bool written = WriteConfigs(file.fd, state);
    // Closed even after a failed write, because the file can be neither moved nor deleted while
    // this handle is open. A close that fails also counts as a failed save.
    const bool closed = file.Close();
    if (!written || !closed ||
        !MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temporary);
        return SaveResult::WriteFailed;
    }
    return SaveResult::Saved;
}

enum class LoadResult { Loaded, CannotOpen, NotConfigFile, Damaged, OutOfMemory };

// Reads and checks the whole file into a new array; the list is not touched here.
LoadResult ReadConfigFile(const char* path, ConfigRecord** records, std::int32_t* count) {
    FileHandle file;
    file.fd = _open(path, _O_RDONLY | _O_BINARY);
    if (file.fd < 0) return LoadResult::CannotOpen;

    unsigned char header[kConfigHeaderSize];
    const unsigned got = ReadUpTo(file.fd, header, sizeof header);
    const long long fileSize = _filelengthi64(file.fd);
    std::int32_t recordCount = 0;
    // _filelengthi64 gives -1 on error. It is passed as 0, since a direct cast to unsigned would
    // turn it into the largest possible size.
    switch (CheckConfigHeader(header, got, fileSize < 0 ? 0 : static_cast<std::uint64_t>(fileSize), &recordCount)) {
    case ConfigFileStatus::Ok: break;
    case ConfigFileStatus::NotConfigFile: return LoadResult::NotConfigFile;
    case ConfigFileStatus::Damaged: return LoadResult::Damaged;
    case ConfigFileStatus::OutOfMemory: return LoadResult::OutOfMemory;
    }

    // Stays null for a file of zero records, which is a valid load.
    ConfigRecord* loaded = nullptr;
    if (recordCount > 0) {
        // Keeps the multiplication below from wrapping where size_t is 32 bits, which would
        // allocate too small an array.
        if (static_cast<std::uint64_t>(recordCount) > SIZE_MAX / sizeof(ConfigRecord)) return LoadResult::OutOfMemory;
        loaded = static_cast<ConfigRecord*>(std::malloc(static_cast<std::size_t>(recordCount) * sizeof(ConfigRecord)));
        if (!loaded) return LoadResult::OutOfMemory;
    }
    for (std::int32_t i = 0; i < recordCount; ++i) {
        unsigned char bytes[kConfigRecordSize];
        if (ReadUpTo(file.fd, bytes, sizeof bytes) != sizeof bytes) {  // the file shrank after the size check
            std::free(loaded);
            return LoadResult::Damaged;
        }
        DecodeConfigRecord(bytes, &loaded[i]);
    }
    *records = loaded;
    *count = recordCount;
    return LoadResult::Loaded;
}

}  // namespace

// Call once per window state: the name buffer belongs to the dialog block, and another call would
// overwrite the only pointer to it. On failure the block is left as it was.
bool InitFileDialog(HWND hwnd, MainWindowState* state) {
    // Zeroed, so the first dialog opens with no file name filled in.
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
    // Without OFN_FILEMUSTEXIST the Load dialog can return a name that does not exist;
    // ReadConfigFile then reports CannotOpen.
    dialog.Flags = 0;
    dialog.lpstrDefExt = "dcf";
    return true;
}

int ShowFormattedMessage(HWND owner, const char* format, const char* caption, UINT type, ...) {
    char text[4096];
    va_list args;
    va_start(args, type);
    // Longer text is cut to fit and still ends in a NUL. The arguments must match the format's
    // conversions, as for printf.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return MessageBoxA(owner, text, caption, type);
}

void SaveConfigFile(HWND hwnd, MainWindowState* state) {
    if (state->configCount <= 0) {
        ShowNoticeMessage(hwnd, "You cannot save an empty configuration list.");
        return;
    }
    state->fileDialog.lpstrTitle = "Save Vornak Configuration";
    // Zero means the user cancelled or the dialog failed; both end the save without a message.
    if (!GetSaveFileNameA(&state->fileDialog)) return;

    switch (SaveToPath(state->fileDialog.lpstrFile, state)) {
    case SaveResult::Saved:
        ShowNoticeMessage(hwnd, "Configuration saved.");
        break;
    case SaveResult::CannotOpen:
        ShowNoticeMessage(hwnd, "Could not open file for writing");
        break;
    case SaveResult::WriteFailed:
        ShowErrorMessage(hwnd, kWriteFailedText);
        break;
    }
}

// Every failure returns before ClearConfigs, so the current list survives a file that cannot be
// loaded.
void LoadConfigFile(HWND hwnd, MainWindowState* state) {
    state->fileDialog.lpstrTitle = "Load Vornak Configuration";
    if (!GetOpenFileNameA(&state->fileDialog)) return;

    const char* path = state->fileDialog.lpstrFile;
    ConfigRecord* records = nullptr;
    std::int32_t count = 0;
    switch (ReadConfigFile(path, &records, &count)) {
    case LoadResult::Loaded:
        break;
    case LoadResult::CannotOpen:
        // errno is still the one _open set, because a FileHandle holding -1 makes no _close call.
        // The path goes in as an argument, so a percent sign in it is not read as a conversion.
        ShowFormattedMessage(hwnd, "Could not open file '%s' for reading (%s)", "Notice", MB_OK, path, std::strerror(errno));
        return;
    case LoadResult::NotConfigFile:
        ShowErrorMessage(hwnd, "File is not a Vornak configuration file.");
        return;
    case LoadResult::Damaged:
        ShowErrorMessage(hwnd, "The file is damaged: it holds fewer records than its header says.");
        return;
    case LoadResult::OutOfMemory:
        ShowErrorMessage(hwnd, "Not enough memory to load the file.");
        return;
    }

    ClearConfigs(hwnd, state);
    // The state takes over the malloc'ed array here. The old list is cleared first because these
    // assignments overwrite its pointer and count.
    state->configs = records;
    state->configCount = count;
    // With count 0 the array is null, so records[0] may be read only after the count test.
    RefillConfigCombo(hwnd, state, count > 0 ? ReadTextField(records[0].name).text : "");
    ApplySelectedConfig(hwnd, state);
}
