// The roll benchmark's cases for builds without Google Benchmark (the i686 program under Wine):
// each case is repeated for at least a quarter of a second and its best round is printed.
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "bench/bench_cases.h"
#include "dice/face_kernels.h"
#include "dice/roll_engine.h"

namespace {

// Being volatile, it must really be written, so the call that yields the value cannot be dropped.
volatile std::int64_t sink;  // keeps every result alive

// Runs the work at least three times, then goes on until the rounds add up to 0.25 s or number
// 100000. Work of 20 ms gets 13 rounds (0.26 s), work of 1 s gets 3, and work of 1 microsecond
// stops at 100000 rounds after about 0.1 s. The minimum is kept because interruptions can only
// lengthen a round.
template <class Work>
double BestSeconds(Work work) {
    double best = 1e30;
    double spent = 0;
    int rounds = 0;
    while (rounds < 3 || (spent < 0.25 && rounds < 100000)) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = seconds < best ? seconds : best;
        spent += seconds;
        ++rounds;
    }
    return best;
}

// The rate is computed in double, since seconds is one. The peak is read while printing, so it
// includes the cases that ran before.
void PrintDiceRate(const char* what, std::int32_t count, std::int32_t sides, double seconds) {
    std::printf("%-34s %10ld dice d%-6ld %14.0f dice/s  %12.3f ms  peak %llu KiB\n", what, static_cast<long>(count),
                static_cast<long>(sides), count / seconds, seconds * 1e3,
                static_cast<unsigned long long>(PeakResidentKiB()));
}

// Each round reseeds, so the best round is picked among rolls of the same dice.
double TotalModeSeconds(std::int32_t count, std::int32_t sides) {
    return BestSeconds([&] {
        SeedGenerator(kBenchSeed);
        sink = RollDice(count, sides, 0);
    });
}

// The ratio of each path against the plain loop, and of individual mode against total mode.
struct RatioCase {
    std::int32_t count;
    std::int32_t sides;
    // Zero until main has timed the plain loop; PrintPathRatios divides it by the engine's time.
    double plainSeconds;
};

// The caller must have checked that the CPU runs this path and must have filled in plainSeconds.
// The path stays forced on return, so main restores the chosen one after the last call.
void PrintPathRatios(KernelPath path, bool chosen, RatioCase (&cases)[3], double (&ratios)[kKernelPathCount][3]) {
    ForceKernelPath(path);
    const char* suffix = chosen ? " (chosen)" : "";
    for (int c = 0; c < 3; ++c) {
        const double engine = TotalModeSeconds(cases[c].count, cases[c].sides);
        // Stored under the enum's value, not in the order of timing, so that main can look up two
        // paths later.
        ratios[static_cast<int>(path)][c] = cases[c].plainSeconds / engine;
        std::printf("%-8s%-11s total mode over plain loop %10ld dice d%-6ld %8.2f x  (%.1f ms against %.1f ms)\n",
                    KernelPathName(path), suffix, static_cast<long>(cases[c].count), static_cast<long>(cases[c].sides),
                    cases[c].plainSeconds / engine, engine * 1e3, cases[c].plainSeconds * 1e3);
    }
    for (std::int32_t count : {1000000, 100000000}) {
        for (std::int32_t sides : {6, 999, 40000}) {
            const double individual =
                BestSeconds([&] { sink = static_cast<std::int64_t>(RollOneRow(count, sides, false)); });
            const double total = BestSeconds([&] { sink = static_cast<std::int64_t>(RollOneRow(count, sides, true)); });
            std::printf("%-8s%-11s individual over total mode %10ld dice d%-6ld %8.2f x  (%.3f ms against %.3f ms)\n",
                        KernelPathName(path), suffix, static_cast<long>(count), static_cast<long>(sides),
                        individual / total, individual * 1e3, total * 1e3);
        }
    }
}

}  // namespace

int main() {
    // Taken before PrintPathRatios forces anything; the dice rates below also run on this path.
    const KernelPath chosen = ActiveKernelPath();
    std::printf("kernel path chosen for this CPU: %s\n", KernelPathName(chosen));
    const std::int32_t counts[] = {999, 1000000, 100000000};
    for (std::int32_t count : counts) PrintDiceRate("total mode", count, 6, TotalModeSeconds(count, 6));
    for (std::int32_t sides : {6, 40000}) {
        for (std::int32_t count : counts) {
            PrintDiceRate("individual mode", count, sides,
                          BestSeconds([&] { sink = static_cast<std::int64_t>(RollOneRow(count, sides, false)); }));
        }
    }
    // At least three rounds of 2147483647 dice, whatever the time they take.
    PrintDiceRate("total mode, largest count", INT_MAX, 6, TotalModeSeconds(INT_MAX, 6));
    const double table = BestSeconds([] { sink = static_cast<std::int64_t>(RollWholeTable()); });
    std::printf("%-34s %10.3f us  peak %llu KiB\n", "whole table, 6 rows of 999 each", table * 1e6,
                static_cast<unsigned long long>(PeakResidentKiB()));

    // The plain loop once per case; every path is held against the same figures.
    RatioCase cases[3] = {{INT_MAX, 6, 0}, {100000000, 999, 0}, {100000000, 6, 0}};
    for (RatioCase& ratioCase : cases) {
        volatile std::int32_t divisor = ratioCase.sides;  // a divisor the compiler cannot see
        ratioCase.plainSeconds = BestSeconds([&] { sink = PlainLoopTotal(kBenchSeed, ratioCase.count, divisor); });
        PrintDiceRate("plain loop", ratioCase.count, ratioCase.sides, ratioCase.plainSeconds);
    }
    // A path that is not timed keeps zeros, which must not become a divisor in the last loop.
    double ratios[kKernelPathCount][3] = {};
    PrintPathRatios(chosen, true, cases, ratios);
    for (KernelPath path : {KernelPath::kAvx2, KernelPath::kSse2, KernelPath::kChains}) {
        if (path == chosen) continue;
        if (!CpuRunsKernelPath(path)) {
            std::printf("%-19s not timed: this CPU cannot run it\n", KernelPathName(path));
            continue;
        }
        PrintPathRatios(path, false, cases, ratios);
    }
    ForceKernelPath(chosen);
    // Each path against the next simpler one, for the rule that a kernel must pay for itself.
    const KernelPath order[] = {KernelPath::kChains, KernelPath::kSse2, KernelPath::kAvx2};
    // Starts at 1 to compare neighbours: SSE2 over chains, then AVX2 over SSE2. kKernelPathCount
    // must not exceed the length of order.
    for (int i = 1; i < kKernelPathCount; ++i) {
        const int simpler = static_cast<int>(order[i - 1]);
        const int wider = static_cast<int>(order[i]);
        // Both paths need real figures; this is the same test that decided above whether a path
        // was timed.
        if (!CpuRunsKernelPath(order[i]) || !CpuRunsKernelPath(order[i - 1])) continue;
        for (int c = 0; c < 3; ++c) {
            // The plain loop's time cancels out: speedups of 8.0 and 5.0 over it make the wider
            // path 1.6 times as fast as the simpler one.
            std::printf("%-6s over %-6s %10ld dice d%-6ld %8.2f x\n", KernelPathName(order[i]),
                        KernelPathName(order[i - 1]), static_cast<long>(cases[c].count),
                        static_cast<long>(cases[c].sides), ratios[wider][c] / ratios[simpler][c]);
        }
    }
    return 0;
}
