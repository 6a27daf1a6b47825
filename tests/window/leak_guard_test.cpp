// The leak guard: one vornak.exe does a long session's work (rolls, add/pick/delete cycles,
// save/load round trips, copies, quick picks, About boxes), and after a warm-up its memory may
// grow by at most 256 KiB and its kernel handles not at all.
//
// Under Wine GetProcessHandleCount answers 0 and PrivateUsage stays 0, so memory is read as
// PagefileUsage (which follows the process's anonymous memory) and handles from the system
// handle list. Wine's file dialog keeps one ...\ComDlg32\LastVisitedMRU registry key open per
// confirmed dialog, in any program; those keys are counted apart.
#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "res/resource.h"
#include "res/row_control_ids.h"
#include "tests/window/harness.h"
#include "tests/window/list_fixture.h"
#include "tests/window/window_view.h"

namespace {

// ---------------------------------------------------------------------------------------------
// The work.

constexpr int kCycles = 300;             // add/pick/delete cycles, one a round
constexpr int kRollsPerRound = 20;       // posted in one batch, then waited for
constexpr int kRoundsPerRoundTrip = 10;  // a save and a load every tenth round
constexpr int kRoundsPerAbout = 5;
constexpr int kWarmUpRounds = kRoundsPerRoundTrip;
constexpr SIZE_T kMemoryGrowthLimit = 256 * 1024;

constexpr char kAboutTitle[] = "About Vornak";

const char* const kQuickPickSizes[] = {"4", "6", "8", "10", "12", "20", "100"};
const char* const kKeptNames[] = {"Kept one", "Kept two", "Kept three"};

struct WorkDone {
    int rolls = 0, cycles = 0, roundTrips = 0, confirmedFileDialogs = 0, copies = 0, quickPicks = 0, aboutBoxes = 0;
};

class LeakGuardTest : public VornakListTest {
protected:
    void WaitForQuiet() const { ASSERT_TRUE(WaitForDialogsClosed(Pid(), Main())); }

    void RollBatch(WorkDone& done) const {
        for (int i = 0; i < kRollsPerRound; ++i) PostButtonClick(Main(), IDC_ROLL);
        ASSERT_TRUE(WaitForPostedWork(Main())) << "after " << kRollsPerRound << " rolls";
        done.rolls += kRollsPerRound;
    }

    // Adds a configuration, picks another and then the new one again, and deletes it.
    void AddPickDeleteCycle(int round, WorkDone& done) const {
        const int kept = ComboCount(Combo());
        const std::string name = "Cycle " + std::to_string(round);
        ASSERT_NO_FATAL_FAILURE(AddConfiguration(name));
        const int added = ComboSelection(Combo());
        ASSERT_GE(added, 0) << "the new configuration is not selected";
        PickComboItem(Main(), Combo(), (added + 1) % (kept + 1));
        PickComboItem(Main(), Combo(), added);
        ASSERT_TRUE(WaitForPostedWork(Main()));
        ASSERT_EQ(SelectedConfigName(Main()), name);
        PostButtonClick(Main(), IDC_CONFIG_DELETE);
        ASSERT_TRUE(ExpectMessageBox(Pid(), Main(), "Confirmation",
                                     kDeleteQuestion, IDYES));
        ASSERT_TRUE(WaitForConfigCount(Main(), kept));
        ASSERT_NO_FATAL_FAILURE(WaitForQuiet());
        ++done.cycles;
    }

    void Copy(int row, WorkDone& done) const {
        PostButtonClick(Main(), kRowControlIds[row].copy);
        ASSERT_TRUE(WaitForPostedWork(Main()));
        const std::string results = ReadText(RowControl(row, &RowControlIds::results));
        ASSERT_TRUE(WaitUntil([&] { return ReadClipboardText() == results; }))
            << "Copy on row " << row + 1 << " put \"" << ReadClipboardText() << "\" on the clipboard, not \"" << results
            << "\"";
        ++done.copies;
    }

    // Opens the "..." popup of the row and picks the size at `position` (1 for the top) by keys.
    void QuickPick(int row, int position, WorkDone& done) const {
        PostButtonClick(Main(), kRowControlIds[row].sidesPick);
        ASSERT_TRUE(WaitForMenuPopup(Pid())) << "no quick-pick popup on row " << row + 1;
        for (int i = 0; i < position; ++i) PostKey(Main(), VK_DOWN);
        PostKey(Main(), VK_RETURN);
        ASSERT_TRUE(WaitForMenuPopupGone(Pid())) << "the quick-pick popup stays open";
        const char* want = kQuickPickSizes[position - 1];
        HWND sides = RowControl(row, &RowControlIds::sides);
        ASSERT_TRUE(WaitUntil([&] { return ReadText(sides) == want; }))
            << "quick pick " << position << " on row " << row + 1 << " gave \"" << ReadText(sides) << "\"";
        ++done.quickPicks;
    }

    void About(WorkDone& done) const {
        PostMenuCommand(Main(), IDM_ABOUT);
        HWND about = nullptr;
        ASSERT_TRUE(WaitForDialog(Pid(), kAboutTitle, &about)) << "Help > About opened no About box";
        PostButtonClick(about, IDOK);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(about); })) << "the About box stayed open";
        ++done.aboutBoxes;
    }

    void RunFileCommand(int command, const std::string& path, WorkDone& done) const {
        ASSERT_TRUE(::RunFileCommand(process_, command, path.c_str()));
        ++done.confirmedFileDialogs;
    }

    // Saves the list and loads it back over itself.
    void SaveLoadRoundTrip(const std::string& path, WorkDone& done) const {
        const int count = ComboCount(Combo());
        ASSERT_NO_FATAL_FAILURE(RunFileCommand(IDM_SAVE_LIST, path, done));
        ASSERT_TRUE(ExpectMessageBox(Pid(), Main(), "Notice", kSavedText));
        ASSERT_NO_FATAL_FAILURE(RunFileCommand(IDM_LOAD_LIST, path, done));
        ASSERT_NO_FATAL_FAILURE(WaitForQuiet());
        ASSERT_EQ(ComboCount(Combo()), count) << "the list loaded back holds another number of items";
        ASSERT_GE(ComboSelection(Combo()), 0) << "nothing is selected after loading";
        ++done.roundTrips;
    }

    // One round of the session: a batch of rolls and one cycle, with a copy and a quick pick
    // every other round, an About box every fifth and a save/load round trip every tenth.
    void Round(int round, const std::string& path, WorkDone& done) const {
        ASSERT_NO_FATAL_FAILURE(RollBatch(done));
        ASSERT_NO_FATAL_FAILURE(AddPickDeleteCycle(round, done));
        if (round % 2 == 0) {
            ASSERT_NO_FATAL_FAILURE(Copy(round / 2 % kRows, done));
            ASSERT_NO_FATAL_FAILURE(QuickPick((round / 2 + 3) % kRows, 1 + round / 2 % 7, done));
        }
        if (round % kRoundsPerAbout == kRoundsPerAbout - 1) {
            ASSERT_NO_FATAL_FAILURE(About(done));
        }
        if (round % kRoundsPerRoundTrip == kRoundsPerRoundTrip - 1) {
            ASSERT_NO_FATAL_FAILURE(SaveLoadRoundTrip(path, done));
        }
    }
};

TEST_F(LeakGuardTest, LongSessionGrowsNeitherMemoryNorHandles) {
    const std::string path = MakeTempFolder("leak-guard") + "session.dcf";

    // Every row rolls, so each roll fills six Results fields.
    for (int r = 0; r < kRows; ++r) {
        SetChecked(RowControl(r, &RowControlIds::rollCheck), true);
        SetText(RowControl(r, &RowControlIds::count), std::to_string(2 + r));
    }
    for (const char* name : kKeptNames) ASSERT_NO_FATAL_FAILURE(AddConfiguration(name));

    // The warm-up does every kind of work, save and load included, so that what the first of
    // each allocates once (window classes, the file dialog's modules, caches) is in the baseline.
    WorkDone warmUp;
    for (int round = 0; round < kWarmUpRounds; ++round) ASSERT_NO_FATAL_FAILURE(Round(round, path, warmUp));
    ASSERT_NO_FATAL_FAILURE(WaitForQuiet());

    const HANDLE process = process_.info.hProcess;
    const SIZE_T memoryBefore = PrivateBytes(process);
    const HandleCensus handlesBefore = CountHandles(process, Pid());
    ASSERT_NE(memoryBefore, 0u) << "GetProcessMemoryInfo gave no PagefileUsage for vornak.exe";
    ASSERT_TRUE(handlesBefore.read) << "the system handle list could not be read";
    ASSERT_GT(handlesBefore.handles, 0) << "the system handle list shows no handle of vornak.exe";

    WorkDone done;
    const DWORD start = GetTickCount();
    for (int round = kWarmUpRounds; round < kWarmUpRounds + kCycles; ++round) {
        ASSERT_NO_FATAL_FAILURE(Round(round, path, done));
    }
    ASSERT_NO_FATAL_FAILURE(WaitForQuiet());
    const DWORD elapsedMs = GetTickCount() - start;

    const SIZE_T memoryAfter = PrivateBytes(process);
    const HandleCensus handlesAfter = CountHandles(process, Pid());
    ASSERT_TRUE(handlesAfter.read) << "the system handle list could not be read";

    std::printf("leak guard: %d rolls, %d add/pick/delete cycles, %d save/load round trips, %d copies, "
                "%d quick picks, %d About boxes in %.1f s (after a warm-up of %d rolls and %d cycles)\n",
                done.rolls, done.cycles, done.roundTrips, done.copies, done.quickPicks, done.aboutBoxes,
                elapsedMs / 1000.0, warmUp.rolls, warmUp.cycles);
    std::printf("leak guard: memory (PagefileUsage) %s before, %s after (%s; at most +%s allowed)\n",
                KiB(memoryBefore).c_str(), KiB(memoryAfter).c_str(), SignedKiB(memoryBefore, memoryAfter).c_str(),
                KiB(kMemoryGrowthLimit).c_str());
    std::printf("leak guard: handles %d before, %d after (%+d), besides the file dialog's LastVisitedMRU keys: "
                "%d before, %d after, for %d confirmed file dialogs\n",
                handlesBefore.handles, handlesAfter.handles, handlesAfter.handles - handlesBefore.handles,
                handlesBefore.mruKeys, handlesAfter.mruKeys, done.confirmedFileDialogs);
    std::fflush(stdout);

    EXPECT_GE(done.rolls, 2000);
    EXPECT_GE(done.cycles, 200);
    EXPECT_GE(done.roundTrips, 20);
    EXPECT_LE(memoryAfter, memoryBefore + kMemoryGrowthLimit)
        << "vornak.exe's memory grew by " << SignedKiB(memoryBefore, memoryAfter) << " over the session";
    EXPECT_LE(handlesAfter.handles, handlesBefore.handles)
        << "vornak.exe holds more handles after the session; new ones:"
        << NewHandleKinds(handlesBefore.kinds, handlesAfter.kinds);
    EXPECT_LE(handlesAfter.mruKeys - handlesBefore.mruKeys, done.confirmedFileDialogs)
        << "more LastVisitedMRU keys than one per confirmed file dialog";
}

}  // namespace
