#include "config/file_replace.h"

#include <cstddef>
#include <cstring>
#include <cwchar>

#include "ui/disk_file.h"

namespace {

constexpr int kTemporaryAttempts = 16;

// The attributes of an old file that its replacement is made with.
constexpr DWORD kCarriedAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The long form of a path: "\\?\C:\..." or "\\?\UNC\server\share\...", false when it does not fit.
bool LongPathOf(const char* path, WCHAR (&out)[kLongPathChars]) {
    WCHAR wide[kLongPathChars];
    if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, kLongPathChars) == 0) return false;
    if (std::wcsncmp(wide, L"\\\\?\\", 4) == 0) return std::swprintf(out, kLongPathChars, L"%ls", wide) > 0;
    WCHAR full[kLongPathChars];
    const DWORD length = GetFullPathNameW(wide, kLongPathChars, full, nullptr);
    if (length == 0 || length >= static_cast<DWORD>(kLongPathChars)) return false;
    // A device's name ("COM1", "aux.dcf") comes back as "\\.\AUX": kept so, the probe opens the
    // device itself and sees that it is no disk file.
    if (std::wcsncmp(full, L"\\\\.\\", 4) == 0) return std::swprintf(out, kLongPathChars, L"%ls", full) > 0;
    // An existing file named by its short name is named by its long one: Wine replaces a file
    // under the very name it is given, so a save to "PARTY~1.DCF" would leave the new file under
    // that name and take the file's own name away.
    WCHAR longName[kLongPathChars];
    const DWORD longLength = GetLongPathNameW(full, longName, kLongPathChars);
    const WCHAR* named = longLength > 0 && longLength < static_cast<DWORD>(kLongPathChars) ? longName : full;
    const bool unc = named[0] == L'\\' && named[1] == L'\\';
    const int written = unc ? std::swprintf(out, kLongPathChars, L"\\\\?\\UNC\\%ls", named + 2)
                            : std::swprintf(out, kLongPathChars, L"\\\\?\\%ls", named);
    return written > 0;
}

// "~vnk" and eight hex digits, beside the target; false when the name does not fit.
bool TemporaryBeside(const WCHAR* target, unsigned tag, WCHAR (&out)[kLongPathChars]) {
    const WCHAR* slash = std::wcsrchr(target, L'\\');
    if (!slash) return false;
    const int folderLength = static_cast<int>(slash - target) + 1;
    return std::swprintf(out, kLongPathChars, L"%.*ls~vnk%08x.tmp", folderLength, target, tag) > 0;
}

// Whether the file goes when its last handle is closed (or its process ends).
bool SetDeletion(HANDLE file, bool deleted) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleted ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// Gives the open file the name `target` ("\\?\..." or "\\.\..."), replacing any file of that name
// in one rename.
bool RenameReplacing(HANDLE file, const WCHAR* target) {
    // The rename takes the system's own form of the path, "\??\C:\..." for "\\?\C:\...".
    WCHAR name[kLongPathChars];
    const std::size_t length = std::wcslen(target);
    if (length < 4 || length >= static_cast<std::size_t>(kLongPathChars)) return false;
    std::wmemcpy(name, target, length);
    name[1] = L'?';
    name[2] = L'?';
    // The record ends in the name, as long as it is.
    alignas(FILE_RENAME_INFO) unsigned char block[sizeof(FILE_RENAME_INFO) + sizeof name] = {};
    FILE_RENAME_INFO info{};
    info.ReplaceIfExists = TRUE;
    info.RootDirectory = nullptr;
    info.FileNameLength = static_cast<DWORD>(length * sizeof(WCHAR));
    std::memcpy(block, &info, offsetof(FILE_RENAME_INFO, FileName));
    std::memcpy(block + offsetof(FILE_RENAME_INFO, FileName), name, length * sizeof(WCHAR));
    return SetFileInformationByHandle(file, FileRenameInfo, block, sizeof block) != 0;
}

// The final path of a name that no file answers to; the name itself where none can be had. A
// dangling link is such a name: under Wine it shows as no file at all, but CREATE_NEW says that
// something is there, and a file opened to be made through it is made where it points, in a
// folder that exists. Both probes remove what they make when closed, and the system removes it
// too if the program is ended before that.
void FinalPathOfMissing(const WCHAR* named, WCHAR (&target)[kLongPathChars]) {
    std::wcscpy(target, named);
    const DWORD kProbe = FILE_FLAG_DELETE_ON_CLOSE;
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE probe = CreateFileW(named, DELETE, share, nullptr, CREATE_NEW, kProbe, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        return;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return;
    probe = CreateFileW(named, DELETE, share, nullptr, OPEN_ALWAYS, kProbe, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return;
    WCHAR final[kLongPathChars];
    const DWORD length = GetFinalPathNameByHandleW(probe, final, kLongPathChars, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (IsDiskFile(probe) && length > 0 && length < static_cast<DWORD>(kLongPathChars)) std::wcscpy(target, final);
    CloseHandle(probe);
}

}  // namespace

bool BeginReplace(const char* path, PendingFile* file) {
    file->handle = INVALID_HANDLE_VALUE;
    file->keepsCreationTime = false;
    WCHAR named[kLongPathChars];
    if (!LongPathOf(path, named)) return false;

    // An existing target that cannot be written (a folder, a file another program holds) is
    // refused up front, and so is one with the read-only attribute, which Windows refuses to
    // open for writing but Wine run as root opens all the same, and one that is no disk file
    // (a device, a pipe), which the rename would replace with a file.
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    HANDLE probe = CreateFileW(named, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        if (!IsDiskFile(probe)) {
            CloseHandle(probe);
            return false;
        }
        BY_HANDLE_FILE_INFORMATION information;
        if (GetFileInformationByHandle(probe, &information)) {
            if (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
                CloseHandle(probe);
                return false;
            }
            // Those a new file can be made with.
            const DWORD kept = information.dwFileAttributes & kCarriedAttributes;
            if (kept != 0) attributes = kept;
            file->created = information.ftCreationTime;
            file->keepsCreationTime = true;
        }
        // The open followed any link to the file itself; its name is where the new file goes.
        const DWORD length = GetFinalPathNameByHandleW(probe, file->target, kLongPathChars,
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        CloseHandle(probe);
        // Where the file cannot be named that way (Wine refuses it past 260 characters), the new
        // file is moved in under the path as given.
        if (length == 0 || length >= static_cast<DWORD>(kLongPathChars)) std::wcscpy(file->target, named);
    } else if (GetLastError() == ERROR_FILE_NOT_FOUND) {
        FinalPathOfMissing(named, file->target);
    } else {
        return false;
    }

    unsigned tag = GetTickCount() ^ (GetCurrentProcessId() << 16);
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt, tag = tag * 69069u + 1u) {
        if (!TemporaryBeside(file->target, tag, file->temporary)) return false;
        file->handle = CreateFileW(file->temporary, GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, attributes, nullptr);
        if (file->handle != INVALID_HANDLE_VALUE) {
            // Marked for deletion until it is finished: the system removes it when the program
            // is ended before that, so no unfinished file is left beside the target.
            SetDeletion(file->handle, true);
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

bool WritePending(void* context, const unsigned char* bytes, std::size_t size) {
    auto* file = static_cast<PendingFile*>(context);
    while (size != 0) {
        const DWORD piece = size < 0x40000000u ? static_cast<DWORD>(size) : 0x40000000u;
        DWORD written = 0;
        if (!WriteFile(file->handle, bytes, piece, &written, nullptr) || written == 0) return false;
        bytes += written;
        size -= written;
    }
    return true;
}

bool CommitReplace(PendingFile* file) {
    // Where the system keeps a creation time that can be set, the file keeps its own.
    if (file->keepsCreationTime) SetFileTime(file->handle, &file->created, nullptr, nullptr);
    // The bytes reach the disk before the target's name is given to them: a crash just after the
    // rename would otherwise leave the name on a file whose bytes were never written.
    // Then one rename that supersedes the old file, so the name holds the old file or the new one
    // at every instant (ReplaceFile moves the old one away first: a kill then leaves neither).
    // The file is kept from deletion first: a rename of a file still marked would take the name
    // away again when it is closed.
    const bool replaced = FlushFileBuffers(file->handle) && SetDeletion(file->handle, false) &&
                          RenameReplacing(file->handle, file->target);
    if (!replaced) SetDeletion(file->handle, true);
    CloseHandle(file->handle);
    file->handle = INVALID_HANDLE_VALUE;
    if (!replaced) DeleteFileW(file->temporary);
    return replaced;
}

void AbandonReplace(PendingFile* file) {
    if (file->handle != INVALID_HANDLE_VALUE) CloseHandle(file->handle);
    file->handle = INVALID_HANDLE_VALUE;
    DeleteFileW(file->temporary);
}
