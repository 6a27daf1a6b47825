/*
 * Provides workloads for timing and a reading of peak memory. One workload is a bare generator
 * loop that builds no text; the others send zeroed row settings through the full roll with a fixed
 * seed, so repeated runs get the same input, and return the length of the text produced.
 */
#include "bench/bench_cases.h"

#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

std::int64_t PlainLoopTotal(std::uint32_t seed, std::int32_t count, std::int32_t sides) {
    std::uint32_t state = seed;
    std::int64_t sum = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        state = state * 214013u + 2531011u;
        // From seed 0 the first state is 2531011, which shifts down to 38; with 6 sides that adds
        // 38 % 6 + 1 = 3. A sides value of 0 would divide by zero.
        sum += static_cast<std::int32_t>((state >> 16) & 0x7FFF) % sides + 1;
    }
    return sum;
}

std::size_t RollOneRow(std::int32_t count, std::int32_t sides, bool addTogether) {
    RowSetting rows[kRowCount] = {};
    rows[0].rollEnabled = 1;
    rows[0].addTogether = addTogether ? 1 : 0;
    rows[0].count = count;
    rows[0].sides = sides;
    ResultsTexts results = {};
    RollAllRowsWithSeed(kBenchSeed, rows, results);
    return std::strlen(results[0]);
}

std::size_t RollWholeTable() {
    const std::int32_t sides[kRowCount] = {4, 6, 8, 10, 20, 100};
    RowSetting rows[kRowCount] = {};
    for (int r = 0; r < kRowCount; ++r) {
        rows[r].rollEnabled = 1;
        rows[r].count = 999;
        rows[r].sides = sides[r];
    }
    ResultsTexts results = {};
    RollAllRowsWithSeed(kBenchSeed, rows, results);
    std::size_t length = 0;
    for (const auto& text : results) length += std::strlen(text);
    return length;
}

std::uint64_t PeakResidentKiB() {
#if defined(_WIN32)
    PROCESS_MEMORY_COUNTERS counters;
    std::memset(&counters, 0, sizeof counters);
    counters.cb = sizeof counters;
    // A result of 0 means the reading failed.
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.PeakWorkingSetSize / 1024;
#else
    struct rusage usage;
    std::memset(&usage, 0, sizeof usage);
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return static_cast<std::uint64_t>(usage.ru_maxrss);  // KiB on Linux
#endif
}
