// The harness's watchdog (watchdog.h): a test stuck in a step far past its bound, or running past
// its ceiling, ends within seconds with a message that names it and what it waited for, and the
// vornak.exe it started is gone with it. Each case runs this program again on one stuck test of its
// own (disabled, so that no other run picks it up) and reads what it said and how it ended.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/window/harness.h"
#include "tests/window/watchdog.h"

namespace {

constexpr DWORD kStuckProgramEndsWithinMs = 20000;

// Run only by WatchdogTest, in a program of their own.
class WatchdogStuckTest : public VornakTest {
protected:
    void SayWhichVornak() {
        std::printf("vornak.exe process %lu\n", Pid());
        std::fflush(stdout);
    }
};

TEST_F(WatchdogStuckTest, DISABLED_StuckInAStep) {
    SayWhichVornak();
    HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const WatchedStep step("waiting for an event that nobody sets", 100);
    // The fault the watchdog is there for: a wait that its own bound does not end.
    WaitForSingleObject(never, INFINITE);
}

TEST_F(WatchdogStuckTest, DISABLED_RunsPastItsCeiling) {
    SayWhichVornak();
    // Each wait ends within its bound; the test never does.
    for (;;) static_cast<void>(WaitUntil([] { return false; }, 200));
}

struct StuckCase {
    const char* test;
    const char* setting;  // VAR=VALUE for the stuck program
    std::vector<std::string> said;
};

// This program's environment without GoogleTest's sharding (the stuck test is in no shard), with
// `setting`, as a block for CreateProcess.
std::string EnvironmentWith(const std::string& setting) {
    std::string block;
    LPCH strings = GetEnvironmentStringsA();
    for (const char* at = strings; at && *at; at += std::strlen(at) + 1) {
        const std::string entry = at;
        if (entry.rfind("GTEST_", 0) == 0 || entry.rfind("VORNAK_WATCHDOG_", 0) == 0 ||
            entry.rfind("VORNAK_TEST_CEILING_", 0) == 0) {
            continue;
        }
        block += entry;
        block += '\0';
    }
    if (strings) FreeEnvironmentStringsA(strings);
    block += setting;
    block += '\0';
    block += '\0';
    return block;
}

// Named by its test in a failure's message.
void PrintTo(const StuckCase& stuck, std::ostream* out) { *out << stuck.test; }

class WatchdogTest : public ::testing::TestWithParam<StuckCase> {};

TEST_P(WatchdogTest, EndsTheStuckTestProgramWithinSecondsAndSaysWhy) {
    const StuckCase& stuck = GetParam();
    const std::string folder = MakeTempFolder("watchdog");
    const std::string outputPath = folder + "output.txt";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE output = CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(output, INVALID_HANDLE_VALUE) << "could not make " << outputPath;
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string line = std::string("\"") + self + "\" --gtest_also_run_disabled_tests --gtest_filter=" + stuck.test;
    std::string environment = EnvironmentWith(stuck.setting);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION started = {};
    const BOOL made = CreateProcessA(self, &line[0], nullptr, nullptr, TRUE, 0, &environment[0], nullptr, &startup,
                                     &started);
    CloseHandle(output);
    ASSERT_TRUE(made) << "could not start " << line << " (error " << GetLastError() << ")";
    CloseHandle(started.hThread);

    const DWORD start = GetTickCount();
    const bool ended = WaitForSingleObject(started.hProcess, kStuckProgramEndsWithinMs) == WAIT_OBJECT_0;
    const DWORD tookMs = GetTickCount() - start;
    if (!ended) TerminateProcess(started.hProcess, 1);
    DWORD code = 0;
    GetExitCodeProcess(started.hProcess, &code);
    CloseHandle(started.hProcess);
    const std::string said = ReadFileBytes(outputPath);
    ASSERT_TRUE(ended) << stuck.test << " was not ended within " << Seconds(kStuckProgramEndsWithinMs)
                       << "; it said:\n" << said;
    EXPECT_EQ(code, kWatchdogExitCode) << "after " << Seconds(tookMs) << "; it said:\n" << said;
    for (const std::string& text : stuck.said) EXPECT_NE(said.find(text), std::string::npos) << "no \"" << text << "\" in:\n" << said;

    unsigned long vornak = 0;
    const std::size_t at = said.find("vornak.exe process ");
    ASSERT_NE(at, std::string::npos) << "the stuck test did not start vornak.exe:\n" << said;
    ASSERT_EQ(std::sscanf(said.c_str() + at, "vornak.exe process %lu", &vornak), 1);
    if (HANDLE left = OpenProcess(SYNCHRONIZE, FALSE, vornak)) {
        EXPECT_EQ(WaitForSingleObject(left, 0), WAIT_OBJECT_0) << "the vornak.exe it started still runs";
        CloseHandle(left);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stuck, WatchdogTest,
    ::testing::Values(
        StuckCase{"WatchdogStuckTest.DISABLED_StuckInAStep", "VORNAK_WATCHDOG_GRACE_MS=500",
                  {"[ WATCHDOG ] WatchdogStuckTest.DISABLED_StuckInAStep: stuck in \"waiting for an event that nobody "
                   "sets\"",
                   "past its own bound of 0.100 s", "was in: waiting for an event that nobody sets)",
                   "[ WATCHDOG ] ending the programs the harness started, and this test program"}},
        StuckCase{"WatchdogStuckTest.DISABLED_RunsPastItsCeiling", "VORNAK_TEST_CEILING_S=2",
                  {"[ WATCHDOG ] WatchdogStuckTest.DISABLED_RunsPastItsCeiling: has run 2 s, past the ceiling of 2 s "
                   "for one test; in progress: a bounded poll (WaitUntil)",
                   "[ WATCHDOG ] ending the programs the harness started, and this test program"}}),
    [](const ::testing::TestParamInfo<StuckCase>& info) {
        return info.index == 0 ? std::string("StuckInAStep") : std::string("RunsPastItsCeiling");
    });

}  // namespace
