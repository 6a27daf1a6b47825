// A guard over the whole test program, on a thread of its own. Every wait and timed call of the
// harness is a watched step with its own bound; one still running long after that bound (under
// Wine a timed send to vornak.exe was seen never to come back), or a test that runs past its
// ceiling (a loop of waits that each end in time), is ended from here: it prints the test's name,
// what it waited for and since when, ends every program the harness started and ends this
// program with kWatchdogExitCode, so that CTest is not held until the entry's timeout.
#pragma once

#include <windows.h>

constexpr UINT kWatchdogExitCode = 3;
// How long a step may run past its own bound before it counts as stuck.
constexpr DWORD kWatchdogGraceMs = 30000;
// How long one test may run, unless the environment variable VORNAK_TEST_CEILING_S says otherwise
// (the longest test of the program runs about four minutes).
constexpr DWORD kDefaultTestCeilingMs = 600000;

// One step in progress on this thread, watched while the object lives: `what` says what it waits
// for (cut to fit a fixed record), `boundMs` how long it may take by its own bound.
class WatchedStep {
public:
    WatchedStep(const char* what, DWORD boundMs);
    ~WatchedStep();
    WatchedStep(const WatchedStep&) = delete;
    WatchedStep& operator=(const WatchedStep&) = delete;

private:
    int slot_;
};
