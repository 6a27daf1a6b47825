#include "config/file_replace.h"

#include <cwchar>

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

}  // namespace

bool BeginReplace(const char* path, PendingFile* file) {
    file->handle = INVALID_HANDLE_VALUE;
    file->replacesFile = false;
    WCHAR named[kLongPathChars];
    if (!LongPathOf(path, named)) return false;

    // An existing target that cannot be written (a folder, a file another program holds) is
    // refused up front, and so is one with the read-only attribute, which Windows refuses to
    // open for writing but Wine run as root opens all the same.
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    HANDLE probe = CreateFileW(named, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION information;
        if (GetFileInformationByHandle(probe, &information)) {
            if (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
                CloseHandle(probe);
                return false;
            }
            // Those a new file can be made with; Wine's ReplaceFileW does not carry them over.
            const DWORD kept = information.dwFileAttributes & kCarriedAttributes;
            if (kept != 0) attributes = kept;
        }
        // The open followed any link to the file itself; its name is where the new file goes.
        const DWORD length = GetFinalPathNameByHandleW(probe, file->target, kLongPathChars,
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        CloseHandle(probe);
        // Where the file cannot be named that way (Wine refuses it past 260 characters), the new
        // file is moved in under the path as given: replacing under the name of a link would
        // delete the file the link points to.
        file->replacesFile = length > 0 && length < static_cast<DWORD>(kLongPathChars);
        if (!file->replacesFile) std::wcscpy(file->target, named);
    } else if (GetLastError() == ERROR_FILE_NOT_FOUND) {
        std::wcscpy(file->target, named);
    } else {
        return false;
    }

    unsigned tag = GetTickCount() ^ (GetCurrentProcessId() << 16);
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt, tag = tag * 69069u + 1u) {
        if (!TemporaryBeside(file->target, tag, file->temporary)) return false;
        file->handle = CreateFileW(file->temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
        if (file->handle != INVALID_HANDLE_VALUE) return true;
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
    // The bytes reach the disk before the target's name is given to them: a crash just after the
    // replace would otherwise leave the name on a file whose bytes were never written.
    const bool flushed = FlushFileBuffers(file->handle) != 0;
    const bool closed = CloseHandle(file->handle) != 0;
    file->handle = INVALID_HANDLE_VALUE;
    if (flushed && closed) {
        if (file->replacesFile) {
            if (ReplaceFileW(file->target, file->temporary, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
                return true;
            }
            if (GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
                // The old file is gone already and the new one still has its own name: it is all
                // that is left, so it is moved in, or kept where it is when even that fails.
                return MoveFileExW(file->temporary, file->target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
            }
            // Any other failure leaves both files as they were, as on a file system that does
            // not replace files: the move below still can.
        }
        if (MoveFileExW(file->temporary, file->target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    }
    DeleteFileW(file->temporary);
    return false;
}

void AbandonReplace(PendingFile* file) {
    if (file->handle != INVALID_HANDLE_VALUE) CloseHandle(file->handle);
    file->handle = INVALID_HANDLE_VALUE;
    DeleteFileW(file->temporary);
}
