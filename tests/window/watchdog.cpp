#include "tests/window/watchdog.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "tests/window/process.h"

namespace {

constexpr int kStepRecords = 32;
constexpr DWORD kCheckEveryMs = 250;

struct StepRecord {
    bool used;
    DWORD start;
    DWORD boundMs;
    DWORD thread;
    char what[160];
};

// What the watchdog reads: the test that runs and the steps in progress, behind one lock that
// each side holds only to copy a few fields (never across a wait).
struct WatchState {
    CRITICAL_SECTION lock;
    std::array<StepRecord, kStepRecords> steps;
    char test[256];
    bool inTest;
    DWORD testStart;
};

WatchState& State() {
    static WatchState* state = [] {
        auto* made = new WatchState{};
        InitializeCriticalSection(&made->lock);
        return made;
    }();
    return *state;
}

void CopyCut(char* to, std::size_t size, const char* from) {
    std::snprintf(to, size, "%s", from ? from : "");
}

DWORD MillisecondsFromEnvironment(const char* name, DWORD perUnit, DWORD fallback) {
    char text[32] = {};
    const DWORD length = GetEnvironmentVariableA(name, text, sizeof text);
    if (length == 0 || length >= sizeof text) return fallback;
    const long value = std::strtol(text, nullptr, 10);
    return value > 0 ? static_cast<DWORD>(value) * perUnit : fallback;
}

// Written straight to the output handles: the C runtime's stream lock may be held by the thread
// that is stuck.
void Say(const char* text) {
    for (const DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        HANDLE out = GetStdHandle(which);
        DWORD written = 0;
        if (out && out != INVALID_HANDLE_VALUE) WriteFile(out, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
    }
}

// The steps in progress on `thread`, outermost first: "starting vornak.exe > a bounded poll".
void DescribeSteps(const WatchState& state, DWORD thread, char* text, std::size_t size) {
    text[0] = '\0';
    std::array<bool, kStepRecords> told{};
    for (;;) {
        const StepRecord* first = nullptr;
        std::size_t at = 0;
        for (std::size_t i = 0; i < state.steps.size(); ++i) {
            const StepRecord& step = state.steps[i];
            if (!step.used || told[i] || step.thread != thread) continue;
            if (!first || static_cast<LONG>(step.start - first->start) < 0) {
                first = &step;
                at = i;
            }
        }
        if (!first) return;
        told[at] = true;
        const std::size_t length = std::strlen(text);
        std::snprintf(text + length, size - length, "%s%s", length ? " > " : "", first->what);
    }
}

DWORD WINAPI Watch(void*) {
    const DWORD graceMs = MillisecondsFromEnvironment("VORNAK_WATCHDOG_GRACE_MS", 1, kWatchdogGraceMs);
    const DWORD ceilingMs = MillisecondsFromEnvironment("VORNAK_TEST_CEILING_S", 1000, kDefaultTestCeilingMs);
    WatchState& state = State();
    char steps[1024];
    char report[1536];
    for (;;) {
        Sleep(kCheckEveryMs);
        report[0] = '\0';
        EnterCriticalSection(&state.lock);
        const DWORD now = GetTickCount();
        if (state.inTest) {
            const DWORD testRan = now - state.testStart;
            const StepRecord* latest = nullptr;
            for (const StepRecord& step : state.steps) {
                if (!step.used) continue;
                if (!latest || now - step.start < now - latest->start) latest = &step;
                const DWORD ran = now - step.start;
                if (ran > step.boundMs && ran - step.boundMs > graceMs) {
                    DescribeSteps(state, step.thread, steps, sizeof steps);
                    std::snprintf(report, sizeof report,
                                  "\n[ WATCHDOG ] %s: stuck in \"%s\" for %lu s, past its own bound of %lu.%03lu s "
                                  "(the test has run %lu s; thread %lu was in: %s)\n",
                                  state.test, step.what, ran / 1000, step.boundMs / 1000, step.boundMs % 1000,
                                  testRan / 1000, step.thread, steps);
                    break;
                }
            }
            if (!report[0] && testRan > ceilingMs) {
                if (latest) DescribeSteps(state, latest->thread, steps, sizeof steps);
                std::snprintf(report, sizeof report,
                              "\n[ WATCHDOG ] %s: has run %lu s, past the ceiling of %lu s for one test; in progress: %s\n",
                              state.test, testRan / 1000, ceilingMs / 1000,
                              latest ? steps : "no step of the harness (the test's own code)");
            }
        }
        LeaveCriticalSection(&state.lock);
        if (report[0]) {
            Say(report);
            Say("[ WATCHDOG ] ending the programs the harness started, and this test program\n");
            EndEveryStartedProcess();
            TerminateProcess(GetCurrentProcess(), kWatchdogExitCode);
        }
    }
}

class WatchdogListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override {
        WatchState& state = State();
        static const HANDLE watcher = CreateThread(nullptr, 0, Watch, nullptr, 0, nullptr);
        (void)watcher;
        EnterCriticalSection(&state.lock);
        std::snprintf(state.test, sizeof state.test, "%s.%s", test.test_suite_name(), test.name());
        state.testStart = GetTickCount();
        state.inTest = true;
        LeaveCriticalSection(&state.lock);
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        WatchState& state = State();
        EnterCriticalSection(&state.lock);
        state.inTest = false;
        LeaveCriticalSection(&state.lock);
    }
};

// Every program that links the harness is watched.
[[maybe_unused]] const bool kWatching = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new WatchdogListener);
    return true;
}();

}  // namespace

WatchedStep::WatchedStep(const char* what, DWORD boundMs) : slot_(-1) {
    WatchState& state = State();
    EnterCriticalSection(&state.lock);
    for (int i = 0; i < kStepRecords; ++i) {
        StepRecord& step = state.steps[static_cast<std::size_t>(i)];
        if (step.used) continue;
        step.used = true;
        step.start = GetTickCount();
        step.boundMs = boundMs;
        step.thread = GetCurrentThreadId();
        CopyCut(step.what, sizeof step.what, what);
        slot_ = i;
        break;
    }
    LeaveCriticalSection(&state.lock);
}

WatchedStep::~WatchedStep() {
    if (slot_ < 0) return;
    WatchState& state = State();
    EnterCriticalSection(&state.lock);
    state.steps[static_cast<std::size_t>(slot_)].used = false;
    LeaveCriticalSection(&state.lock);
}
