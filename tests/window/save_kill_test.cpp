// A save ended at any instant: vornak.exe is killed (TerminateProcess, as a crash or a user's
// task manager ends it) at instants spread over the whole save, from the press of OK in the
// Save dialog to well after the new file took the old one's name, and at the moments the new
// file shows beside the target and the target changes. In every case the target must be the
// old file or the new one, byte for byte, and nothing else may be left in its folder but, after a
// kill in the instant between making the new file and marking it for deletion, that file empty,
// and after a kill in the instant between taking the mark off the finished file and its rename,
// that file whole (the kills once the new file is full aim there).
// VORNAK_SAVE_KILLS=N runs N kills at random instants instead of the spread (a longer round).
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "res/resource.h"
#include "tests/support/config_records.h"
#include "tests/window/harness.h"
#include "tests/window/window_view.h"

namespace {

using Clock = std::chrono::steady_clock;

// Enough records that writing them takes a while, so that kills land inside the write too.
constexpr int kNewRecords = 3000;
constexpr int kSpreadKills = 24;

// When, after OK, the program is ended.
enum class KillAt { Delay, TemporaryShows, TemporaryFull, TargetChanges };

struct Tally {
    int oldFile = 0;
    int newFile = 0;
    int torn = 0;
    int missing = 0;
    int stray = 0;
    // Empty new files left by a kill between making the new file and marking it for deletion:
    // two calls one after the other, which no Win32 call that Wine 8 has makes one (the
    // TemporaryShows kill aims at that instant). Counted and reported; anything else fails.
    int emptyTemporary = 0;
    // Whole new files left by a kill between taking the mark off the finished file and renaming
    // it: two calls again, the rename cannot take a marked file. Counted and reported.
    int fullTemporary = 0;
};

// Whether `name` in `folder` is an empty new file of a save ("~vnk" and eight hex digits).
bool IsEmptyTemporary(const std::string& folder, const std::string& name) {
    if (name.size() != 16 || name.compare(0, 4, "~vnk") != 0 || name.compare(12, 4, ".tmp") != 0) return false;
    bool exists = false;
    return ReadFileBytes(folder + name, &exists).empty() && exists;
}

bool TemporaryShows(const std::string& folder) { return FolderHasEntryLike(folder, "~vnk*"); }

// Whether `name` in `folder` is a new file of a save that holds the whole of `bytes`.
bool IsFullTemporary(const std::string& folder, const std::string& name, const std::string& bytes) {
    return name.size() == 16 && name.compare(0, 4, "~vnk") == 0 && ReadFileBytes(folder + name) == bytes;
}

// Whether the save's new file shows with all of `size` bytes written into it.
bool TemporaryFull(const std::string& folder, std::size_t size) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "~vnk*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return found.nFileSizeHigh == 0 && found.nFileSizeLow == size;
}

class SaveKillTest : public VornakTest {
protected:
    void SetUp() override {}  // each case starts its own vornak.exe

    // Starts vornak.exe on the new list, presses OK in Save for the target and ends the program
    // as `at` says; then checks what the folder holds. `took`, when given, gets how long the save
    // took when it was not killed (delay < 0).
    void RunCase(KillAt at, std::chrono::microseconds delay, Tally* tally, std::chrono::microseconds* took = nullptr) {
        ASSERT_TRUE(WriteFileBytes(target_, old_));
        StartOptions options;
        options.arguments = "\"" + source_ + "\"";
        ASSERT_TRUE(Start(options));
        ASSERT_TRUE(WaitUntil([&] { return ComboCount(Control(IDC_CONFIG_COMBO)) == kNewRecords; }))
            << "the new list did not load";
        PostMenuCommand(Main(), IDM_SAVE_LIST);
        Clock::time_point pressed;
        ASSERT_TRUE(AnswerFileDialog(Pid(), kSaveDialogTitle, target_.c_str(), kDefaultWaitMs, &pressed));
        if (took) {
            ASSERT_TRUE(ExpectMessageBox(Pid(), Main(), "Notice", kSavedText));
            *took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - pressed);
        } else {
            // A tight poll, so that the kill follows the moment as closely as this side can see it.
            const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(10);
            for (;;) {
                const Clock::time_point now = Clock::now();
                if (now > giveUp) break;
                if (at == KillAt::Delay && now - pressed >= delay) break;
                if (at == KillAt::TemporaryShows && TemporaryShows(folder_)) break;
                if (at == KillAt::TemporaryFull && TemporaryFull(folder_, new_.size())) break;
                if (at == KillAt::TargetChanges && ReadFileBytes(target_) != old_) break;
            }
            TerminateProcess(process_.info.hProcess, 9);
        }
        StopVornak(process_);

        bool exists = false;
        const std::string left = ReadFileBytes(target_, &exists);
        const Names entries = FolderEntries(folder_);
        if (!exists) {
            ++tally->missing;
        } else if (left == old_) {
            ++tally->oldFile;
        } else if (left == new_) {
            ++tally->newFile;
        } else {
            ++tally->torn;
        }
        Names others;
        for (const std::string& entry : entries) {
            if (entry == "t.dcf") continue;
            if (IsEmptyTemporary(folder_, entry)) {
                ++tally->emptyTemporary;
            } else if (IsFullTemporary(folder_, entry, new_)) {
                ++tally->fullTemporary;
            } else {
                others.push_back(entry);
            }
        }
        if (!others.empty()) ++tally->stray;
        EXPECT_TRUE(exists && (left == old_ || left == new_))
            << "after a kill " << delay.count() << " us after OK the target is "
            << (exists ? "neither file: " + FirstDifference(left, new_) : std::string("gone"));
        EXPECT_EQ(others, Names{}) << "after a kill " << delay.count() << " us after OK";
        // The next case starts from the old file alone.
        for (const std::string& entry : entries) DeleteFileA((folder_ + entry).c_str());
    }

    void Report(const char* round, int kills, const Tally& tally) const {
        std::printf("save kill round (%s): %d kills: old %d, new %d, torn %d, missing %d, stray %d, "
                    "empty new file left %d, whole new file left %d\n",
                    round, kills, tally.oldFile, tally.newFile, tally.torn, tally.missing, tally.stray,
                    tally.emptyTemporary, tally.fullTemporary);
    }

    void MakeFiles() {
        const std::string base = MakeTempFolder("save-kill");
        folder_ = base + "target\\";
        ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr));
        target_ = folder_ + "t.dcf";
        source_ = base + "new.dcf";
        std::vector<ConfigRecord> records;
        for (int i = 0; i < kNewRecords; ++i) records.push_back(MakeRecord("Kept " + std::to_string(100000 + i), i % 97));
        new_ = FileImage(records);
        ASSERT_TRUE(WriteFileBytes(source_, new_));
    }

    std::string folder_;
    std::string target_;
    std::string source_;
    std::string new_;
    const std::string old_ = FileImage({MakeRecord("Old", 7)});
};

TEST_F(SaveKillTest, KillAtAnyInstantLeavesTheOldOrTheNewFileWholeAndNothingElse) {
    ASSERT_NO_FATAL_FAILURE(MakeFiles());
    Tally unkilled;
    std::chrono::microseconds span{};
    ASSERT_NO_FATAL_FAILURE(RunCase(KillAt::Delay, {}, &unkilled, &span));
    ASSERT_EQ(unkilled.newFile, 1) << "the save itself failed";
    std::printf("save kill round: an unkilled save took %lld us from OK to its notice\n",
                static_cast<long long>(span.count()));

    Tally tally;
    int kills = 0;
    const char* requested = std::getenv("VORNAK_SAVE_KILLS");
    if (requested && std::atoi(requested) > 0) {
        std::mt19937 random(static_cast<unsigned>(GetTickCount()));
        std::uniform_int_distribution<long long> instant(0, span.count() * 5 / 4);
        for (kills = 0; kills < std::atoi(requested) && !HasFatalFailure(); ++kills) {
            RunCase(KillAt::Delay, std::chrono::microseconds(instant(random)), &tally);
        }
        Report("random", kills, tally);
    } else {
        // Evenly from OK to a quarter past the save's end, and at the two moments seen.
        for (int i = 0; i < kSpreadKills && !HasFatalFailure(); ++i, ++kills) {
            RunCase(KillAt::Delay, span * 5 / 4 * i / (kSpreadKills - 1), &tally);
        }
        for (KillAt at : {KillAt::TemporaryShows, KillAt::TemporaryFull, KillAt::TargetChanges}) {
            for (int i = 0; i < 3 && !HasFatalFailure(); ++i, ++kills) RunCase(at, {}, &tally);
        }
        Report("spread", kills, tally);
        // The kills reached both sides of the rename.
        EXPECT_GT(tally.oldFile, 0) << "no kill landed before the new file took the name";
        EXPECT_GT(tally.newFile, 0) << "no kill landed after the new file took the name";
    }
    EXPECT_EQ(tally.torn + tally.missing + tally.stray, 0);
}

}  // namespace
