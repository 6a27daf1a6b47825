// What a screen reader says of the main window's controls, read from another process as one
// reads it: every row control by its row and column, the list by "Configuration", the bottom
// buttons by their captions; the same names for the focus as Tab walks the window; the edits
// named by hidden labels that change nothing on the screen or in the keyboard's paths; the other
// unnamed controls keeping every other property of their standard object; the list still taking
// a typed first letter of any script; and the program's handles flat over many reads, its memory
// too but for what Wine's marshalling keeps of each object handed out.
#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "res/resource.h"
#include "res/row_control_ids.h"
#include "tests/window/harness.h"
#include "tests/window/wide_text.h"
#include "tests/window/window_view.h"

namespace {

// How a control gets its name: from the hidden static label before it (the edits), from the
// object the program hands out for it (the other row controls and the list), or from its own
// caption (the bottom buttons, as the standard object reads it, without the '&').
enum class NamedBy { HiddenLabel, ProgramObject, Caption };

struct NamedControl {
    int id;
    std::string name;
    NamedBy namedBy;
};

struct RowColumn {
    int RowControlIds::*id;
    const char* name;  // follows "Row N "
    NamedBy namedBy;
};

constexpr RowColumn kRowColumns[] = {
    {&RowControlIds::label, "label", NamedBy::HiddenLabel},
    {&RowControlIds::rollCheck, "roll", NamedBy::ProgramObject},
    {&RowControlIds::addCheck, "add together", NamedBy::ProgramObject},
    {&RowControlIds::count, "count", NamedBy::HiddenLabel},
    {&RowControlIds::countSpin, "count up-down", NamedBy::ProgramObject},
    {&RowControlIds::sides, "sides", NamedBy::HiddenLabel},
    {&RowControlIds::sidesSpin, "sides up-down", NamedBy::ProgramObject},
    {&RowControlIds::sidesPick, "die sizes", NamedBy::ProgramObject},
    {&RowControlIds::modifier, "modifier", NamedBy::HiddenLabel},
    {&RowControlIds::modifierSpin, "modifier up-down", NamedBy::ProgramObject},
    {&RowControlIds::results, "results", NamedBy::HiddenLabel},
    {&RowControlIds::copy, "copy", NamedBy::ProgramObject},
};

// Every control a screen reader reaches, with the name it must read.
std::vector<NamedControl> NamedControls() {
    std::vector<NamedControl> controls;
    for (int r = 0; r < kRows; ++r) {
        for (const RowColumn& column : kRowColumns) {
            controls.push_back({kRowControlIds[r].*column.id, "Row " + std::to_string(r + 1) + " " + column.name,
                                column.namedBy});
        }
    }
    controls.push_back({IDC_CONFIG_COMBO, "Configuration", NamedBy::ProgramObject});
    controls.push_back({IDC_ROLL, "Roll", NamedBy::Caption});
    controls.push_back({IDC_QUIT, "Quit", NamedBy::Caption});
    controls.push_back({IDC_CONFIG_ADD, "Add", NamedBy::Caption});
    controls.push_back({IDC_CONFIG_DELETE, "Delete", NamedBy::Caption});
    return controls;
}

std::map<int, std::string> NamesById() {
    std::map<int, std::string> names;
    for (const NamedControl& control : NamedControls()) names[control.id] = control.name;
    return names;
}

constexpr std::size_t kTabStops = kRows * 8 + 5 + kRows;

// The tab stops in the order Tab visits them, from the first.
std::vector<HWND> TabStops(HWND mainWindow) {
    std::vector<HWND> stops;
    HWND first = GetNextDlgTabItem(mainWindow, nullptr, FALSE);
    for (HWND stop = first; stop && stops.size() <= kTabStops; stop = GetNextDlgTabItem(mainWindow, stop, FALSE)) {
        stops.push_back(stop);
        if (GetNextDlgTabItem(mainWindow, stop, FALSE) == first) break;
    }
    return stops;
}

using AccessibleNamesTest = VornakTest;

TEST_F(AccessibleNamesTest, EveryControlReadsItsNameAcrossProcesses) {
    for (const NamedControl& want : NamedControls()) {
        std::string name;
        ASSERT_TRUE(ReadAccessibleName(Control(want.id), &name)) << "control " << want.id << " (" << want.name << ")";
        EXPECT_EQ(name, want.name) << "control " << want.id;
    }
}

// The object the program hands out answers the name and passes everything else on: role, state,
// value, keyboard shortcut, location and the rest are what oleacc's standard object gives for
// the same control, made here without the program.
TEST_F(AccessibleNamesTest, NamedObjectsKeepEveryOtherPropertyOfTheStandardObject) {
    int compared = 0;
    for (const NamedControl& control : NamedControls()) {
        if (control.namedBy != NamedBy::ProgramObject) continue;
        AccessibleProperties handedOut, standard;
        ASSERT_TRUE(ReadAccessibleProperties(Control(control.id), &handedOut)) << control.name;
        ASSERT_TRUE(ReadStandardAccessibleProperties(Control(control.id), &standard)) << control.name;
        EXPECT_EQ(Describe(handedOut), Describe(standard)) << control.name << ": handed out (first) and standard";
        ++compared;
    }
    EXPECT_EQ(compared, kRows * 7 + 1);
}

TEST_F(AccessibleNamesTest, TheTabStopsHaveAsManyDifferentNames) {
    const std::vector<HWND> stops = TabStops(Main());
    ASSERT_EQ(stops.size(), kTabStops) << "tab stops of the main window";
    std::map<std::string, int> controlByName;
    for (HWND stop : stops) {
        std::string name;
        ASSERT_TRUE(ReadAccessibleName(stop, &name)) << "tab stop " << GetDlgCtrlID(stop);
        EXPECT_FALSE(name.empty()) << "tab stop " << GetDlgCtrlID(stop) << " has no name";
        const auto [named, added] = controlByName.emplace(name, GetDlgCtrlID(stop));
        EXPECT_TRUE(added) << "controls " << named->second << " and " << GetDlgCtrlID(stop) << " are both \"" << name
                           << "\"";
    }
    EXPECT_EQ(controlByName.size(), kTabStops);
}

// ---------------------------------------------------------------------------------------------
// The focus as a screen reader follows it: an out-of-context hook on the program's focus events,
// each event's object taken with AccessibleObjectFromEvent. The hook's calls come to this thread
// while it waits (the waits answer this thread's messages).

struct FocusEvent {
    HWND window;
    LONG objectId;
    LONG childId;
};

std::vector<FocusEvent>& FocusEvents() {
    static std::vector<FocusEvent> events;
    return events;
}

void CALLBACK OnFocusEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG objectId, LONG childId, DWORD, DWORD) {
    if (event == EVENT_OBJECT_FOCUS) FocusEvents().push_back({window, objectId, childId});
}

struct FocusHook {
    explicit FocusHook(DWORD processId)
        : hook(SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, OnFocusEvent, processId, 0,
                               WINEVENT_OUTOFCONTEXT)) {}
    ~FocusHook() {
        if (hook) UnhookWinEvent(hook);
        FocusEvents().clear();
    }
    FocusHook(const FocusHook&) = delete;
    FocusHook& operator=(const FocusHook&) = delete;
    HWINEVENTHOOK hook;
};

TEST_F(AccessibleNamesTest, FocusEventsOfATabWalkGiveEachControlItsName) {
    const std::map<int, std::string> names = NamesById();
    FocusHook hook(Pid());
    ASSERT_NE(hook.hook, nullptr) << "SetWinEventHook failed with error " << GetLastError();
    ASSERT_TRUE(FocusControl(Main(), IDC_LABEL_1));

    std::set<std::string> heard;
    for (std::size_t press = 1; press <= kTabStops; ++press) {
        FocusEvents().clear();
        int reached = 0;
        ASSERT_TRUE(PressTab(Main(), &reached)) << "Tab press " << press;
        HWND focused = Control(reached);
        FocusEvent event = {};
        ASSERT_TRUE(WaitUntil([&] {
            for (const FocusEvent& seen : FocusEvents()) {
                if (seen.window == focused) {
                    event = seen;
                    return true;
                }
            }
            return false;
        })) << "no focus event for control " << reached << " after Tab press " << press;
        std::string name;
        ASSERT_TRUE(ReadAccessibleNameOfEvent(event.window, event.objectId, event.childId, &name))
            << "the focus event of control " << reached;
        const auto want = names.find(reached);
        ASSERT_NE(want, names.end()) << "Tab reached control " << reached << ", which is no tab stop";
        EXPECT_EQ(name, want->second) << "Tab press " << press << " to control " << reached;
        heard.insert(name);
    }
    EXPECT_EQ(heard.size(), kTabStops) << "different names heard in one round of Tab";
    EXPECT_EQ(FocusedControlId(Main()), IDC_LABEL_1) << "one round of Tab should come back to the first control";
}

// ---------------------------------------------------------------------------------------------
// The hidden labels: one just before each edit in z-order, and nothing else hidden.

TEST_F(AccessibleNamesTest, EachEditFollowsItsHiddenLabelAndNothingElseIsHidden) {
    int edits = 0;
    for (const NamedControl& want : NamedControls()) {
        if (want.namedBy != NamedBy::HiddenLabel) continue;
        ++edits;
        HWND label = GetWindow(Control(want.id), GW_HWNDPREV);
        ASSERT_NE(label, nullptr) << want.name << " is the first child of the window";
        EXPECT_EQ(ClassNameOf(label), "Static") << "before " << want.name;
        EXPECT_EQ(ReadText(label), want.name) << "the label before control " << want.id;
        const LONG style = GetWindowLongW(label, GWL_STYLE);
        EXPECT_EQ(style & (WS_VISIBLE | WS_TABSTOP | WS_GROUP), 0) << "the label of " << want.name << " has style 0x"
                                                                  << std::hex << style;
    }
    EXPECT_EQ(edits, kRows * 5);
    int hidden = 0;
    for (HWND child = GetWindow(Main(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!(GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE)) ++hidden;
    }
    EXPECT_EQ(hidden, edits) << "hidden children of the main window";
}

// The arrow keys step through a group of controls (GetNextDlgGroupItem, which the dialog
// manager uses for them): the tab stops form one group in Tab's order, and the hidden labels
// between them neither split it nor take a step.
TEST_F(AccessibleNamesTest, HiddenLabelsLeaveTheArrowKeysGroupWhole) {
    const std::vector<HWND> stops = TabStops(Main());
    ASSERT_EQ(stops.size(), kTabStops);
    for (std::size_t i = 0; i < stops.size(); ++i) {
        HWND next = stops[(i + 1) % stops.size()];
        HWND previous = stops[(i + stops.size() - 1) % stops.size()];
        EXPECT_EQ(GetNextDlgGroupItem(Main(), stops[i], FALSE), next) << "after control " << GetDlgCtrlID(stops[i]);
        EXPECT_EQ(GetNextDlgGroupItem(Main(), stops[i], TRUE), previous) << "before control " << GetDlgCtrlID(stops[i]);
    }
}

// ---------------------------------------------------------------------------------------------
// The named list still finds a name by its typed first letter, in any letter of the code page:
// the name's window procedure must not take a typed double-byte character apart. The suite runs
// under the Japanese and Russian locales too.

using NamedListTest = VornakTest;

TEST_F(NamedListTest, FindsANameByItsTypedFirstLetterOfTheCodePage) {
    // Every first letter differs; which of the names the code page holds depends on the locale.
    const std::wstring candidates[] = {L"abc", L"\u00e9t\u00e9", L"\u00fcber", L"\u0436\u0443\u043a",
                                       L"\u0431\u0430\u043a", L"\u672c\u65e5", L"\u65e5\u672c"};
    struct Typed {
        wchar_t firstLetter;
        std::string name;
    };
    std::vector<Typed> names;
    for (const std::wstring& candidate : candidates) {
        std::string bytes;
        if (NarrowExactly(candidate, &bytes)) names.push_back({candidate[0], bytes});
    }
    ASSERT_GE(names.size(), 3u) << "code page " << GetACP() << " holds too few of the names";
    for (const Typed& typed : names) ASSERT_TRUE(AddConfiguration(process_, typed.name)) << typed.name;

    HWND combo = Control(IDC_CONFIG_COMBO);
    for (const UINT message : {static_cast<UINT>(WM_CHAR), static_cast<UINT>(WM_IME_CHAR)}) {
        for (const Typed& typed : names) {
            char letter[8];
            std::snprintf(letter, sizeof letter, "U+%04X", static_cast<unsigned>(typed.firstLetter));
            SCOPED_TRACE(std::string(message == WM_CHAR ? "WM_CHAR" : "WM_IME_CHAR") + " of " + letter + ", code page " +
                         std::to_string(GetACP()));
            const Typed& other = &typed == &names.front() ? names.back() : names.front();
            ASSERT_TRUE(PickConfiguration(process_, other.name));
            // A key as TranslateMessage posts it, or a character as an input method commits it.
            PostMessageW(combo, message, typed.firstLetter, 1);
            ASSERT_TRUE(WaitForPostedWork(Main()));
            EXPECT_EQ(SelectedConfigName(Main()), typed.name);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Many reads: the program's kernel handles stay flat, and so does its memory over calls on the
// objects it has handed out. Under Wine GetProcessHandleCount answers 0 and PrivateUsage stays 0,
// so memory is PagefileUsage and handles are counted in the system handle list (as
// LeakGuardTest does).
//
// Every object handed across processes leaves the system's marshalling some memory in the
// answering process (Wine 8: about 1 KiB for good, whether the program makes an object for each
// query or keeps one per control). So fresh objects are measured beside a reference: a bare
// window of another program that answers WM_GETOBJECT with a fresh standard object, read as
// often in the same run. Calls on objects handed out once cost the marshalling nothing new, so
// there all growth is the program's own.

struct Footprint {
    SIZE_T memory = 0;  // PagefileUsage
    int handles = -1;
    int threads = -1;
};

Footprint FootprintOf(HANDLE process, DWORD processId) {
    Footprint footprint;
    footprint.memory = PrivateBytes(process);
    const HandleCensus census = CountHandles(process, processId);
    if (census.read) footprint.handles = census.handles + census.mruKeys;
    footprint.threads = CountThreads(processId);
    return footprint;
}

constexpr int kWarmUpReads = 500;
constexpr int kGuardedReads = 10000;
constexpr int kComparisonReads = 2000;
// What the program may keep of 10,000 reads, of its own and beyond the reference window.
constexpr SIZE_T kFlatMemoryLimit = 64 * 1024;
constexpr char kReferenceCaption[] = "Accessible reference";
// COM's threads: one of them stays once the process has answered a call from another process
// (Wine 8), and those that answered the calls end within seconds of them.
constexpr int kComLastingThreads = 1;
constexpr DWORD kThreadsEndMs = 30000;
// Far beyond what 20,000 reads take (about 10 ms for a fresh object, 1 ms for a call under Wine);
// reached only by a program that hangs.
constexpr DWORD kManyReadsTimeoutMs = 600000;
// The guards read vornak.exe and the reference window side by side, each on a reader thread of
// its own: the same reads in half the time, and whatever the machine does meanwhile still falls
// on both alike. (Not more threads to one process: Wine 8's proxies in one apartment were seen to
// crash the reader when two threads let go of objects of the same process at once.)
constexpr int kSideBySide = 2;

class AccessibleReadsGuardTest : public AccessibleNamesTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(AccessibleNamesTest::SetUp());
        for (const NamedControl& control : NamedControls()) {
            if (control.namedBy == NamedBy::ProgramObject) {
                named_.push_back(Control(control.id));
                namedWant_.push_back(control.name);
            } else {
                others_.push_back(Control(control.id));
            }
        }
        idleThreads_ = CountThreads(Pid());
    }

    // The program's controls named by its object and the reference window in turn, with the
    // names they must read: read on kSideBySide lanes, lane 0 reads the program, lane 1 the
    // reference.
    void InTurn(const VornakProcess& reference, std::vector<HWND>* controls, std::vector<std::string>* want) const {
        for (std::size_t c = 0; c < named_.size(); ++c) {
            controls->push_back(named_[c]);
            want->push_back(namedWant_[c]);
            controls->push_back(reference.mainWindow);
            want->push_back(kReferenceCaption);
        }
    }

    // The first reads set up what every later one reuses (COM's channels and threads, the proxy
    // and stub code): kWarmUpReads of each kind on each process, both side by side.
    void WarmUp(const VornakProcess& reference) const {
        std::vector<HWND> controls;
        std::vector<std::string> want, names;
        InTurn(reference, &controls, &want);
        for (const ObjectPerRead objects : {ObjectPerRead::Fresh, ObjectPerRead::Kept}) {
            ASSERT_TRUE(ReadAccessibleNamesRepeatedly(controls, 2 * kWarmUpReads, objects, &names, kManyReadsTimeoutMs,
                                                      kSideBySide));
        }
    }

    // Once the process has handled everything sent (and, vornak.exe, posted) to it.
    void Settle(const VornakProcess& process) const {
        if (&process == &process_) {
            EXPECT_TRUE(WaitForPostedWork(Main()));
        } else {
            EXPECT_TRUE(SendTimed(process.mainWindow, WM_NULL, 0, 0)) << "the reference window does not answer";
        }
    }

    // Waits, within a bound, until no more than COM's one lasting thread has joined the threads
    // the process had before any read. A thread that stays shows in the figures printed.
    static void SettleThreads(const VornakProcess& process, int idleThreads) {
        static_cast<void>(WaitUntil(
            [&] { return CountThreads(process.info.dwProcessId) <= idleThreads + kComLastingThreads; }, kThreadsEndMs));
    }

    // The footprint of `process` once it has settled: what was sent to it handled, and the
    // threads of earlier reads ended.
    Footprint SettledFootprint(const VornakProcess& process, int idleThreads, const char* what) const {
        Settle(process);
        SettleThreads(process, idleThreads);
        const Footprint footprint = FootprintOf(process.info.hProcess, process.info.dwProcessId);
        EXPECT_NE(footprint.memory, 0u) << "GetProcessMemoryInfo gave no PagefileUsage for " << what;
        EXPECT_GT(footprint.handles, 0) << "the system handle list shows no handle of " << what;
        EXPECT_GT(footprint.threads, 0) << "the thread list shows no thread of " << what;
        return footprint;
    }

    static void PrintFigures(const char* what, ObjectPerRead objects, const Footprint& before, const Footprint& after) {
        std::printf("accessible names: %d reads over %s %s: memory (PagefileUsage) %s before, %s after (%s, %.2f KiB "
                    "a read); handles %d before, %d after; threads %d before, %d after\n",
                    kGuardedReads, objects == ObjectPerRead::Fresh ? "a fresh object each" : "one object each", what,
                    KiB(before.memory).c_str(), KiB(after.memory).c_str(), SignedKiB(before.memory, after.memory).c_str(),
                    (static_cast<double>(after.memory) - static_cast<double>(before.memory)) / 1024.0 / kGuardedReads,
                    before.handles, after.handles, before.threads, after.threads);
    }

    // Reads the names of the program's controls named by its object and the reference window's,
    // `kGuardedReads` times each, the program's and the reference's side by side: so whatever the
    // machine and Wine do meanwhile falls on both alike. Prints the figures.
    void GuardedReadsBesideTheReference(const VornakProcess& reference, ObjectPerRead objects, Footprint* before,
                                        Footprint* after, Footprint* referenceBefore, Footprint* referenceAfter) const {
        std::vector<HWND> controls;
        std::vector<std::string> want;
        InTurn(reference, &controls, &want);
        const std::string what = "of the " + std::to_string(named_.size()) + " controls named by vornak.exe's object";
        *before = SettledFootprint(process_, idleThreads_, what.c_str());
        *referenceBefore = SettledFootprint(reference, referenceIdleThreads_, "the reference window");
        ASSERT_FALSE(HasFailure());
        std::vector<std::string> names;
        const DWORD start = GetTickCount();
        ASSERT_TRUE(ReadAccessibleNamesRepeatedly(controls, 2 * kGuardedReads, objects, &names, kManyReadsTimeoutMs,
                                                  kSideBySide));
        const DWORD elapsedMs = GetTickCount() - start;
        EXPECT_EQ(names, want) << "the names the last reads gave, the program's and the reference window's in turn";
        // COM's threads that answered the calls end on their own a while after them; what their
        // stacks held is not the program's.
        *after = SettledFootprint(process_, idleThreads_, what.c_str());
        *referenceAfter = SettledFootprint(reference, referenceIdleThreads_, "the reference window");
        ASSERT_GE(after->handles, 0) << "the system handle list could not be read";
        std::printf("accessible names: %d reads over %s, vornak.exe's and the reference window's side by side: %.2f ms a read\n",
                    2 * kGuardedReads, objects == ObjectPerRead::Fresh ? "a fresh object each" : "one object each",
                    static_cast<double>(elapsedMs) / (2 * kGuardedReads));
        PrintFigures("of the reference window", objects, *referenceBefore, *referenceAfter);
        PrintFigures(what.c_str(), objects, *before, *after);
        std::fflush(stdout);
    }

    // Starts the reference window's program.
    void StartReference(VornakProcess* reference) {
        std::string error;
        StartOptions options;
        options.program = "accessible_reference.exe";
        options.caption = kReferenceCaption;
        ASSERT_TRUE(StartVornak(*reference, options, &error)) << error;
        referenceIdleThreads_ = CountThreads(reference->info.dwProcessId);
    }

    static void StopReference(VornakProcess* reference) {
        PostMessageA(reference->mainWindow, WM_CLOSE, 0, 0);
        DWORD exitCode = STILL_ACTIVE;
        EXPECT_TRUE(WaitForExit(*reference, &exitCode)) << "the reference window's program";
        StopVornak(*reference);
    }

    // The guard itself: the reference window started, both read side by side, the figures held to
    // what the program may keep.
    void ReadBesideTheReferenceAndExpectFlat(ObjectPerRead objects);

    std::vector<HWND> named_, others_;
    std::vector<std::string> namedWant_;
    int idleThreads_ = -1;  // the program's threads before any read
    int referenceIdleThreads_ = -1;
};

// What the program may keep of the reads: kFlatMemoryLimit of memory of its own, no more than
// that beyond the reference window over the same reads, and no handle at all.
void ExpectFlatAndNoMoreThanTheReference(ObjectPerRead objects, const Footprint& before, const Footprint& after,
                                         const Footprint& referenceBefore, const Footprint& referenceAfter) {
    const auto grown = [](const Footprint& from, const Footprint& to) {
        return static_cast<long long>(to.memory) - static_cast<long long>(from.memory);
    };
    const long long own = grown(before, after);
    const long long beyond = own - grown(referenceBefore, referenceAfter);
    const auto limit = static_cast<long long>(kFlatMemoryLimit);
    std::printf("accessible names: over %s vornak.exe grew %+lld KiB (at most +%lld KiB), %+lld KiB beyond the reference "
                "window (at most +%lld KiB)\n",
                objects == ObjectPerRead::Fresh ? "fresh objects" : "kept objects", own / 1024, limit / 1024,
                beyond / 1024, limit / 1024);
    std::fflush(stdout);
    EXPECT_LE(own, limit) << "vornak.exe's memory grew by " << SignedKiB(before.memory, after.memory);
    EXPECT_LE(beyond, limit) << "vornak.exe's memory grew by " << SignedKiB(before.memory, after.memory)
                             << ", the reference window's by " << SignedKiB(referenceBefore.memory, referenceAfter.memory);
    EXPECT_LE(after.handles, before.handles) << "vornak.exe holds more handles after the reads";
}

void AccessibleReadsGuardTest::ReadBesideTheReferenceAndExpectFlat(ObjectPerRead objects) {
    VornakProcess reference;
    ASSERT_NO_FATAL_FAILURE(StartReference(&reference));
    ASSERT_NO_FATAL_FAILURE(WarmUp(reference));
    Footprint before, after, referenceBefore, referenceAfter;
    ASSERT_NO_FATAL_FAILURE(
        GuardedReadsBesideTheReference(reference, objects, &before, &after, &referenceBefore, &referenceAfter));
    StopReference(&reference);
    ExpectFlatAndNoMoreThanTheReference(objects, before, after, referenceBefore, referenceAfter);
}

// Each call runs the program's name answer or a passed-on call, and keeps nothing. (The
// reference window is read beside it all the same, so that what Wine itself keeps of a call
// would show as the reference's too.)
TEST_F(AccessibleReadsGuardTest, TenThousandCallsOnHandedOutObjectsKeepMemoryAndHandlesFlat) {
    ReadBesideTheReferenceAndExpectFlat(ObjectPerRead::Kept);
}

// Each query hands out the control's named object once more, and the reader lets go of it. The
// reference window's fresh object costs it about 1 KiB a read in Wine's marshalling; the
// program's objects keep their stubs and cost it nothing.
TEST_F(AccessibleReadsGuardTest, TenThousandFreshObjectsAddNothingBeyondABareWindowsAnswer) {
    ASSERT_NO_FATAL_FAILURE(ReadBesideTheReferenceAndExpectFlat(ObjectPerRead::Fresh));

    // For comparison: the controls whose standard object the program leaves alone, which the
    // reader makes in its own process.
    std::vector<std::string> names;
    const DWORD start = GetTickCount();
    ASSERT_TRUE(ReadAccessibleNamesRepeatedly(others_, kComparisonReads, ObjectPerRead::Fresh, &names,
                                              kManyReadsTimeoutMs, 1, AnsweringThreads::NoneStarted));
    const DWORD elapsedMs = GetTickCount() - start;
    std::printf("accessible names: %d reads of the %zu controls named by label or caption: %.2f ms a read\n",
                kComparisonReads, others_.size(), static_cast<double>(elapsedMs) / kComparisonReads);
    std::fflush(stdout);
}

}  // namespace
