#include "tests/window/folder_watch.h"

#include <cstddef>
#include <cstring>

#include "tests/window/file_bytes.h"
#include "tests/window/wait.h"
#include "tests/window/watchdog.h"
#include "tests/window/wide_text.h"

namespace {

constexpr char kFenceName[] = "watch-fence";
constexpr DWORD kWatched = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME;

bool AskForChanges(FolderWatch* watch) {
    ResetEvent(watch->overlapped.hEvent);
    return ReadDirectoryChangesW(watch->handle, watch->changes, sizeof watch->changes, FALSE, kWatched, nullptr,
                                 &watch->overlapped, nullptr) != 0;
}

}  // namespace

::testing::AssertionResult StartFolderWatch(const std::string& folder, FolderWatch* watch) {
    watch->folder = folder;
    watch->overlapped = OVERLAPPED{};
    watch->overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    watch->handle = CreateFileA(folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (watch->handle == INVALID_HANDLE_VALUE || !watch->overlapped.hEvent || !AskForChanges(watch)) {
        return ::testing::AssertionFailure() << "cannot watch " << folder << " (error " << GetLastError() << ")";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult NamesMadeInFolder(FolderWatch* watch, std::vector<std::string>* made) {
    made->clear();
    const std::string fence = watch->folder + kFenceName;
    if (!WriteFileBytes(fence, "")) return ::testing::AssertionFailure() << "cannot make " << fence;
    const WatchedStep step("waiting for the folder watch to report its fence", kDefaultWaitMs);
    bool fenceSeen = false;
    const DWORD start = GetTickCount();
    while (!fenceSeen) {
        const DWORD waited = GetTickCount() - start;
        if (waited >= kDefaultWaitMs || WaitForSingleObject(watch->overlapped.hEvent, kDefaultWaitMs - waited) != WAIT_OBJECT_0) {
            DeleteFileA(fence.c_str());
            return ::testing::AssertionFailure() << "the watch on " << watch->folder << " did not report "
                                                 << kFenceName << " in " << Seconds(kDefaultWaitMs);
        }
        DWORD bytes = 0;
        if (!GetOverlappedResult(watch->handle, &watch->overlapped, &bytes, FALSE) || bytes == 0) {
            DeleteFileA(fence.c_str());
            return ::testing::AssertionFailure() << "the watch on " << watch->folder
                                                 << " lost changes (error " << GetLastError() << ")";
        }
        for (DWORD offset = 0;;) {
            FILE_NOTIFY_INFORMATION entry;
            std::memcpy(&entry, watch->changes + offset, offsetof(FILE_NOTIFY_INFORMATION, FileName));
            std::wstring name(entry.FileNameLength / sizeof(WCHAR), L'\0');
            std::memcpy(&name[0], watch->changes + offset + offsetof(FILE_NOTIFY_INFORMATION, FileName), entry.FileNameLength);
            if (entry.Action == FILE_ACTION_ADDED || entry.Action == FILE_ACTION_RENAMED_NEW_NAME) {
                const std::string narrow = Narrow(name.c_str(), static_cast<int>(name.size()));
                if (narrow == kFenceName) {
                    fenceSeen = true;
                } else {
                    made->push_back(narrow);
                }
            }
            if (entry.NextEntryOffset == 0) break;
            offset += entry.NextEntryOffset;
        }
        if (!fenceSeen && !AskForChanges(watch)) break;
    }
    DeleteFileA(fence.c_str());
    StopFolderWatch(watch);
    return ::testing::AssertionSuccess();
}

void StopFolderWatch(FolderWatch* watch) {
    if (watch->handle != INVALID_HANDLE_VALUE) {
        // The changes block is written until the cancelled read has ended.
        DWORD bytes = 0;
        if (CancelIo(watch->handle)) GetOverlappedResult(watch->handle, &watch->overlapped, &bytes, TRUE);
        CloseHandle(watch->handle);
    }
    if (watch->overlapped.hEvent) CloseHandle(watch->overlapped.hEvent);
    watch->handle = INVALID_HANDLE_VALUE;
    watch->overlapped.hEvent = nullptr;
}
