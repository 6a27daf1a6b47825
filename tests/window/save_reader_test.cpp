// File > Save Configuration List while other programs read the target, as an indexer, a virus
// scanner, a sync tool or an editor does: a reader stops the save only for as long as it holds
// the file. Where the system can replace a file that a reader holds while letting it be deleted
// (Windows 10 on NTFS, the POSIX-semantics rename), the save does so at once; elsewhere (Wine,
// other volumes) the save waits about a second for the reader and then says that another program
// is using the file. Either way the old file stays whole or the new one takes its name, and
// nothing is left beside it.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "res/resource.h"
#include "tests/support/config_records.h"
#include "tests/window/harness.h"
#include "tests/window/window_view.h"

namespace {

// The share modes a reader may open the target with: none, read, read and write, read and
// delete, all three.
const DWORD kShareModes[] = {0, FILE_SHARE_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_DELETE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE};

// Whether this system replaces a file that a reader with `share` holds: only the POSIX-semantics
// rename does, and only past a reader that lets the file be deleted. Wine 8 has no such rename.
bool ReplacedWhileHeld(DWORD share) { return !RunningUnderWine() && (share & FILE_SHARE_DELETE) != 0; }

HANDLE OpenReader(const std::string& path, DWORD share) {
    return CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

class SaveReaderTest : public VornakTest {
protected:
    void SetUp() override {
        VornakTest::SetUp();
        folder_ = MakeTempFolder("save-reader");
        target_ = folder_ + "t.dcf";
        ASSERT_TRUE(AddRecords(process_, list_));
    }

    // Posts Save for the target and answers its dialog.
    void StartSave() const {
        PostMenuCommand(Main(), IDM_SAVE_LIST);
        ASSERT_TRUE(AnswerFileDialog(Pid(), kSaveDialogTitle, target_.c_str()));
    }

    // Writes the old file, opens it into *reader as a reader sharing `share` does, and starts a
    // save over it.
    void HoldOldFileAndStartSave(DWORD share, HANDLE* reader) const {
        ASSERT_TRUE(WriteFileBytes(target_, old_));
        *reader = OpenReader(target_, share);
        ASSERT_NE(*reader, INVALID_HANDLE_VALUE) << "error " << GetLastError();
        ASSERT_NO_FATAL_FAILURE(StartSave());
    }

    // What the folder must hold after a save: the target alone, the new list or the old one whole.
    void ExpectTarget(const std::string& expected, const char* what) const {
        const std::string left = ReadFileBytes(target_);
        EXPECT_TRUE(left == expected) << what << ": " << FirstDifference(left, expected);
        EXPECT_EQ(FolderEntries(folder_), Names{"t.dcf"}) << what << ": nothing is left beside the file";
    }

    std::string folder_;
    std::string target_;
    const std::vector<ConfigRecord> list_ = {MakeRecord("Saved second", 2), MakeRecord("Saved first", 1)};
    const std::string new_ = FileImage(list_);
    const std::string old_ = FileImage({MakeRecord("Old", 7)});
};

TEST_F(SaveReaderTest, ReaderThatHoldsTheFileForTheWholeSaveGetsTheInUseMessageAndTheOldFileStays) {
    for (DWORD share : kShareModes) {
        SCOPED_TRACE("the reader shares " + std::to_string(share));
        HANDLE reader = INVALID_HANDLE_VALUE;
        ASSERT_NO_FATAL_FAILURE(HoldOldFileAndStartSave(share, &reader));
        if (ReplacedWhileHeld(share)) {
            EXPECT_TRUE(ExpectMessageBox(Pid(), Main(), "Notice", kSavedText));
        } else {
            EXPECT_TRUE(ExpectMessageBox(Pid(), Main(), "Error", kInUseText));
        }
        CloseHandle(reader);
        ASSERT_TRUE(OnlyMainWindowLeft(Pid(), Main()));
        ExpectTarget(ReplacedWhileHeld(share) ? new_ : old_, "after the save");
    }
}

TEST_F(SaveReaderTest, ReaderThatLetsGoWithinTheWaitLetsTheSaveSucceed) {
    for (DWORD share : kShareModes) {
        SCOPED_TRACE("the reader shares " + std::to_string(share));
        HANDLE reader = INVALID_HANDLE_VALUE;
        ASSERT_NO_FATAL_FAILURE(HoldOldFileAndStartSave(share, &reader));
        // The new file shows beside the target once the save is under way; the reader then holds
        // on for 300 ms, which the save waits through where the system cannot replace the file.
        EXPECT_TRUE(WaitUntil([&] { return FolderHasEntryLike(folder_, "~vnk*") || ReadFileBytes(target_) == new_; }))
            << "the save did not begin";
        if (!ReplacedWhileHeld(share)) {
            const DWORD start = GetTickCount();
            while (GetTickCount() - start < 300) {
                // The new file stays beside the target (a reader sharing nothing keeps even this
                // program from reading the target) and no message comes.
                ASSERT_TRUE(FolderHasEntryLike(folder_, "~vnk*")) << "the held file was replaced";
                ASSERT_TRUE(OpenDialogs(Pid(), Main()).empty()) << "the save did not wait for the reader";
            }
        }
        CloseHandle(reader);
        EXPECT_TRUE(ExpectMessageBox(Pid(), Main(), "Notice", kSavedText));
        ASSERT_TRUE(OnlyMainWindowLeft(Pid(), Main()));
        ExpectTarget(new_, "after the reader let go");
    }
}

// Ended while it waits for a reader, the save leaves the old file and nothing beside it: the new
// file stays marked to go with the program for the whole wait.
TEST_F(SaveReaderTest, ProgramEndedWhileTheSaveWaitsForAReaderLeavesTheOldFileAlone) {
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;  // no system replaces the file under it
    HANDLE reader = INVALID_HANDLE_VALUE;
    ASSERT_NO_FATAL_FAILURE(HoldOldFileAndStartSave(share, &reader));
    EXPECT_TRUE(WaitUntil([&] {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((folder_ + "~vnk*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return false;
        FindClose(search);
        return found.nFileSizeLow == new_.size();
    })) << "the new file was not written";
    // Well into the wait, and before it ends.
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 300) ASSERT_TRUE(OpenDialogs(Pid(), Main()).empty()) << "the save did not wait";
    TerminateProcess(process_.info.hProcess, 9);
    StopVornak(process_);
    CloseHandle(reader);
    ExpectTarget(old_, "after the end of the program");
}

// A reader that opens, reads and closes the target without pause, as an indexer does: each of
// 20 saves takes the name or says why, and every read sees the old list or the new one whole.
TEST_F(SaveReaderTest, SavesWhileAnotherProgramRereadsTheFileWithoutPauseSucceedOrSayWhy) {
    for (DWORD share : {FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        FILE_SHARE_READ}) {
        SCOPED_TRACE("the reader shares " + std::to_string(share));
        ASSERT_TRUE(WriteFileBytes(target_, old_));
        std::atomic<bool> stop{false};
        std::atomic<int> reads{0};
        std::atomic<int> torn{0};
        std::thread rereader([&] {
            while (!stop) {
                HANDLE file = OpenReader(target_, share);
                if (file == INVALID_HANDLE_VALUE) continue;  // the save's look at the file, or its rename
                char bytes[4096];
                DWORD got = 0;
                const BOOL read = ReadFile(file, bytes, sizeof bytes, &got, nullptr);
                CloseHandle(file);
                const std::string seen(bytes, read ? got : 0);
                if (seen != old_ && seen != new_) ++torn;
                ++reads;
            }
        });
        int saved = 0;
        int inUse = 0;
        for (int i = 0; i < 20 && !HasFatalFailure(); ++i) {
            StartSave();
            if (HasFatalFailure()) break;
            MessageBoxSeen seen;
            EXPECT_TRUE(AnswerMessageBox(Pid(), IDOK, &seen));
            if (seen.text == kSavedText) {
                ++saved;
            } else if (seen.text == kInUseText) {
                ++inUse;
            } else {
                ADD_FAILURE() << "save " << i << " said \"" << seen.text << "\"";
            }
            EXPECT_TRUE(OnlyMainWindowLeft(Pid(), Main()));
        }
        stop = true;
        rereader.join();
        std::printf("saves beside a reader sharing %lu: %d saved, %d said the file was in use, %d reads\n",
                    static_cast<unsigned long>(share), saved, inUse, reads.load());
        EXPECT_EQ(torn.load(), 0) << "reads that saw neither list whole";
        EXPECT_GT(reads.load(), 0) << "the reader never read the file";
        // Alone on this machine 7 to 19 of the 20 saves got past such a reader (more under a test
        // run's load, where the reader runs slower), and none when the save did not wait for it.
        EXPECT_GE(saved, 3) << "the save hardly ever got past a reader that lets go at once";
        ExpectTarget(saved > 0 ? new_ : old_, "after the saves");
    }
}

}  // namespace
