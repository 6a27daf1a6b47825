#include "config/file_replace.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "config/rename_record.h"
#include "config/temporary_name.h"
#include "ui/disk_file.h"

// The rename record is built without the Windows headers (config/rename_record.h); it must be
// the structure the system reads. The layout is the 32-bit program's.
static_assert(offsetof(FILE_RENAME_INFO, ReplaceIfExists) == kRenameFlagsOffset, "flags first");
static_assert(offsetof(FILE_RENAME_INFO, RootDirectory) == kRenameRootOffset, "the root folder after the flags");
static_assert(offsetof(FILE_RENAME_INFO, FileNameLength) == kRenameLengthOffset, "the length after the root");
static_assert(offsetof(FILE_RENAME_INFO, FileName) == kRenameNameOffset, "the name after the length");
static_assert(sizeof(WCHAR) == sizeof(char16_t), "a path is UTF-16");
static_assert(FILE_RENAME_FLAG_REPLACE_IF_EXISTS == kRenameReplaceIfExists, "the replacing flag");
static_assert(FILE_RENAME_FLAG_POSIX_SEMANTICS == kRenamePosixSemantics, "the POSIX flag");

namespace {

// FileRenameInfoEx, which the headers name only for some Windows versions.
constexpr FILE_INFO_BY_HANDLE_CLASS kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// How long a save waits for other programs to let go of the target, and how often it looks.
constexpr DWORD kReaderWaitMs = 1000;
constexpr DWORD kReaderPollMs = 2;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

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

// Renames the open file onto `target` ("\\?\..."), replacing any file of that name in one step;
// `flags` as the record takes them. False with the system's error.
bool RenameOnto(HANDLE file, const WCHAR* target, FILE_INFO_BY_HANDLE_CLASS kind, std::uint32_t flags) {
    const std::size_t length = std::wcslen(target);
    if (length >= static_cast<std::size_t>(kLongPathChars)) return false;
    std::array<char16_t, kLongPathChars> units;
    std::memcpy(units.data(), target, length * sizeof(WCHAR));
    alignas(FILE_RENAME_INFO) unsigned char record[kRenameNameOffset + 2 * kLongPathChars + 2];
    const std::size_t size = BuildRenameRecord(units.data(), length, flags, record, sizeof record);
    if (size == 0) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    return SetFileInformationByHandle(file, kind, record, static_cast<DWORD>(size)) != 0;
}

// Whether a handle of another program keeps the target from being replaced: an open for
// deleting that shares `share` conflicts with it. No file there holds nothing.
bool TargetHeld(const WCHAR* target, DWORD share) {
    HANDLE probe = CreateFileW(target, DELETE, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

enum class Attempt { Renamed, Busy, Failed };

// Whether a rename failed the way a file that another program holds makes it fail.
bool FailedAsHeld(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED; }

// One try at the rename. The new file stays marked for deletion until just before a rename that
// nothing is seen to stop: a rename of a marked file takes the name away again when it is closed,
// and an end of the program between the unmarking and the rename leaves the new file whole
// beside the old one. Busy: another program holds the target (*held when it was seen to), or
// took it up between the look and the rename; the file is marked again.
Attempt TryRename(PendingFile* file, bool* held) {
    // Where the volume can, the POSIX-semantics rename replaces a target that others hold while
    // they let it be deleted (Windows 10 on NTFS); a volume that cannot refuses the request.
    if (!file->posixRenameRefused) {
        if (TargetHeld(file->target, kShareAll)) {
            *held = true;
            return Attempt::Busy;
        }
        if (!SetDeletion(file->handle, false)) return Attempt::Failed;
        if (RenameOnto(file->handle, file->target, kFileRenameInfoEx, kRenameReplaceIfExists | kRenamePosixSemantics)) {
            return Attempt::Renamed;
        }
        const DWORD error = GetLastError();
        if (!SetDeletion(file->handle, true)) return Attempt::Failed;
        if (error != ERROR_INVALID_PARAMETER && error != ERROR_NOT_SUPPORTED && error != ERROR_INVALID_FUNCTION) {
            return FailedAsHeld(error) ? Attempt::Busy : Attempt::Failed;
        }
        file->posixRenameRefused = true;
    }
    // The plain rename cannot replace a file that any other program holds open.
    if (TargetHeld(file->target, 0)) {
        *held = true;
        return Attempt::Busy;
    }
    if (!SetDeletion(file->handle, false)) return Attempt::Failed;
    if (RenameOnto(file->handle, file->target, FileRenameInfo, kRenameReplaceIfExists)) return Attempt::Renamed;
    const DWORD error = GetLastError();
    if (!SetDeletion(file->handle, true)) return Attempt::Failed;
    return FailedAsHeld(error) ? Attempt::Busy : Attempt::Failed;
}

// The final path of a name that no file answers to; the name itself where none can be had.
// Only an entry under the name that is no file is a link: under Wine a dangling link is an entry
// that the listing finds by its name but cannot describe (ERROR_NO_MORE_FILES), on Windows the
// link itself. Where the name holds no entry, nothing is made. Through a link, the file it points
// to is made where its folder exists, which names it, and removed again at once; a file found
// there instead (made meanwhile by someone else) is never removed: its own path is the target.
void FinalPathOfMissing(const WCHAR* named, WCHAR (&target)[kLongPathChars]) {
    std::wcscpy(target, named);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(named, &found);
    if (search != INVALID_HANDLE_VALUE) {
        FindClose(search);
    } else if (GetLastError() != ERROR_NO_MORE_FILES) {
        return;
    }
    // Windows makes a new file through the link and removes it when closed, even if the program
    // is ended first. Wine says that the link itself exists; there the file is opened to be
    // made, and marked for deletion only when this open made it.
    bool madeHere = true;
    bool marked = true;
    HANDLE probe = CreateFileW(named, DELETE, kShareAll, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        if (GetLastError() != ERROR_FILE_EXISTS) return;
        probe = CreateFileW(named, DELETE, kShareAll, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe == INVALID_HANDLE_VALUE) return;
        madeHere = GetLastError() != ERROR_ALREADY_EXISTS;
        marked = madeHere && SetDeletion(probe, true);
    }
    WCHAR final[kLongPathChars];
    const DWORD length = GetFinalPathNameByHandleW(probe, final, kLongPathChars, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    const bool known = IsDiskFile(probe) && length > 0 && length < static_cast<DWORD>(kLongPathChars);
    if (known) std::wcscpy(target, final);
    CloseHandle(probe);
    // The probe made this file and could not mark it: it goes by its name.
    if (madeHere && !marked && known) DeleteFileW(target);
}

}  // namespace

bool BeginReplace(const char* path, PendingFile* file) {
    file->handle = INVALID_HANDLE_VALUE;
    file->posixRenameRefused = false;
    file->keepsCreationTime = false;
    WCHAR named[kLongPathChars];
    if (!LongPathOf(path, named)) return false;

    // An existing target that cannot be written (a folder, a file this user may not change) is
    // refused up front, and so is one with the read-only attribute, which Windows refuses to
    // open for writing but Wine run as root opens all the same, and one that is no disk file
    // (a device, a pipe), which the rename would replace with a file. A file that another
    // program holds open so that it cannot be opened for writing now is looked at without
    // writing: the commit waits for it.
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    HANDLE probe = CreateFileW(named, GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION) {
        probe = CreateFileW(named, FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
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

    const std::uint32_t seed = GetCurrentProcessId();
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        if (!TemporaryBeside(file->target, TemporaryTag(seed, attempt), file->temporary)) return false;
        file->handle = CreateFileW(file->temporary, GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, attributes, nullptr);
        if (file->handle != INVALID_HANDLE_VALUE) {
            // Marked for deletion until it is finished: the system removes it when the program
            // is ended before that, so no unfinished file is left beside the target. A file that
            // cannot be marked is not used.
            if (SetDeletion(file->handle, true)) return true;
            CloseHandle(file->handle);
            file->handle = INVALID_HANDLE_VALUE;
            DeleteFileW(file->temporary);
            return false;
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

CommitResult CommitReplace(PendingFile* file) {
    // Where the system keeps a creation time that can be set, the file keeps its own.
    if (file->keepsCreationTime) SetFileTime(file->handle, &file->created, nullptr, nullptr);
    // The bytes reach the disk before the target's name is given to them: a crash just after the
    // rename would otherwise leave the name on a file whose bytes were never written.
    // Then one rename that supersedes the old file, so the name holds the old file or the new one
    // at every instant (ReplaceFile moves the old one away first: a kill then leaves neither).
    bool held = false;
    Attempt attempt = FlushFileBuffers(file->handle) ? TryRename(file, &held) : Attempt::Failed;
    // An indexer, a virus scanner or a sync tool reads a file for a moment: waited for a while
    // that the player does not notice.
    const DWORD start = GetTickCount();
    while (attempt == Attempt::Busy && GetTickCount() - start < kReaderWaitMs) {
        Sleep(kReaderPollMs);
        attempt = TryRename(file, &held);
    }
    const bool replaced = attempt == Attempt::Renamed;
    // Still marked unless renamed; closed, it goes, and a file whose mark was lost goes by name.
    CloseHandle(file->handle);
    file->handle = INVALID_HANDLE_VALUE;
    if (!replaced) DeleteFileW(file->temporary);
    if (replaced) return CommitResult::Replaced;
    // A rename refused all along with no program seen holding the target is no reader's doing.
    return attempt == Attempt::Busy && held ? CommitResult::InUse : CommitResult::Failed;
}

void AbandonReplace(PendingFile* file) {
    if (file->handle != INVALID_HANDLE_VALUE) CloseHandle(file->handle);
    file->handle = INVALID_HANDLE_VALUE;
    DeleteFileW(file->temporary);
}
