// Google Benchmark cases for the roll engine; dice/s is the items_per_second column.
#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/bench_cases.h"
#include "dice/face_kernels.h"
#include "dice/roll_engine.h"

namespace {

// Call this after the timing loop, when state.iterations() holds the final count. The product is
// taken in 64 bits: 30 iterations of 100000000 dice make 3000000000, more than a 32-bit integer
// holds.
void SetDiceCounters(benchmark::State& state, std::int64_t dicePerIteration) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * dicePerIteration);
    // The peak belongs to the whole process and does not fall, so a case that runs after a
    // hungrier one shows at least that one's figure.
    state.counters["peak_rss_KiB"] = static_cast<double>(PeakResidentKiB());
}

// Seeding stands inside the timed loop so that each iteration rolls the same dice; its cost is
// therefore part of the figure and weighs most at 999 dice.
void TotalMode(benchmark::State& state) {
    const auto count = static_cast<std::int32_t>(state.range(0));
    const auto sides = static_cast<std::int32_t>(state.range(1));
    for (auto _ : state) {
        SeedGenerator(kBenchSeed);
        benchmark::DoNotOptimize(RollDice(count, sides, 0));
    }
    SetDiceCounters(state, count);
}

// The time covers making the row's text as well as the draws, unlike TotalMode, which times the
// bare sum.
void IndividualMode(benchmark::State& state) {
    const auto count = static_cast<std::int32_t>(state.range(0));
    const auto sides = static_cast<std::int32_t>(state.range(1));
    for (auto _ : state) benchmark::DoNotOptimize(RollOneRow(count, sides, false));
    SetDiceCounters(state, count);
}

void PlainLoop(benchmark::State& state) {
    const auto count = static_cast<std::int32_t>(state.range(0));
    // Not const, because the loop hands the variable itself to DoNotOptimize.
    auto sides = static_cast<std::int32_t>(state.range(1));
    for (auto _ : state) {
        benchmark::DoNotOptimize(sides);  // a divisor the compiler cannot see
        benchmark::DoNotOptimize(PlainLoopTotal(kBenchSeed, count, sides));
    }
    SetDiceCounters(state, count);
}

// The engine's total mode and the plain loop side by side, and their ratio.
void TotalModeOverPlainLoop(benchmark::State& state, std::int32_t count, std::int32_t sides) {
    double engineSeconds = 0;
    double plainSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The engine starts from the seed that the plain loop is given below, so both must reach
        // the same total. Seeding counts towards the engine's time.
        SeedGenerator(kBenchSeed);
        const std::int64_t engine = RollDice(count, sides, 0);
        const auto middle = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(sides);
        const std::int64_t plain = PlainLoopTotal(kBenchSeed, count, sides);
        const auto end = std::chrono::steady_clock::now();
        // A mismatch makes the library report the case as an error. The call does not leave the
        // function, so the sums below are still updated.
        if (engine != plain) state.SkipWithError("the engine and the plain loop disagree");
        engineSeconds += std::chrono::duration<double>(middle - start).count();
        plainSeconds += std::chrono::duration<double>(end - middle).count();
    }
    // Held as a double because two iterations of INT_MAX dice are already 4294967294.
    const double dice = static_cast<double>(state.iterations()) * count;
    state.counters["engine_dice_per_s"] = dice / engineSeconds;
    state.counters["plain_dice_per_s"] = dice / plainSeconds;
    // Both sums cover the same dice, so the count cancels out: 4 s for the plain loop against 0.5
    // s for the engine gives 8. The library's own time column spans both halves and cannot show
    // this.
    state.counters["speedup"] = plainSeconds / engineSeconds;
}

// One row in the individual mode and in the total mode, and how many times longer the first takes.
void IndividualOverTotal(benchmark::State& state, std::int32_t count, std::int32_t sides) {
    // The two modes alternate within an iteration, so a slow change in the machine's speed touches
    // both sums. 6 ms against 2 ms gives a ratio of 3.
    double individualSeconds = 0;
    double totalSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(RollOneRow(count, sides, false));
        const auto middle = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(RollOneRow(count, sides, true));
        const auto end = std::chrono::steady_clock::now();
        individualSeconds += std::chrono::duration<double>(middle - start).count();
        totalSeconds += std::chrono::duration<double>(end - middle).count();
    }
    state.counters["individual_over_total"] = individualSeconds / totalSeconds;
}

void WholeTable(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(RollWholeTable());
    // Six rows of 999 dice are 5994 dice per iteration.
    SetDiceCounters(state, 6 * 999);
}

}  // namespace

// The values in Args reach the function in this order: range(0) is the dice, range(1) the sides. A
// swap would still compile and time the wrong roll.
BENCHMARK(TotalMode)->ArgNames({"dice", "sides"})->Args({999, 6})->Args({1000000, 6})->Args({100000000, 6})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(IndividualMode)->ArgNames({"dice", "sides"})->Args({999, 6})->Args({1000000, 6})->Args({100000000, 6})
    ->Unit(benchmark::kMicrosecond);
// 40000 sides: every draw is its own face, so the list of the highest stays open longest.
BENCHMARK(IndividualMode)->ArgNames({"dice", "sides"})->Args({999, 40000})->Args({1000000, 40000})
    ->Args({100000000, 40000})->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainLoop)->ArgNames({"dice", "sides"})->Args({999, 6})->Args({1000000, 6})->Args({100000000, 6})
    ->Unit(benchmark::kMicrosecond);
// A fixed iteration count stops the library from choosing its own for a roll of 2147483647 dice.
BENCHMARK(TotalMode)->Name("TotalModeMaxCount")->ArgNames({"dice", "sides"})->Args({INT_MAX, 6})->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(WholeTable)->Unit(benchmark::kMicrosecond);

// The ratios for each kernel path the CPU runs, forced one after the other; the path the engine
// picks by itself is the first.
int main(int argc, char** argv) {
    struct Ratio {
        void (*run)(benchmark::State&, std::int32_t, std::int32_t);
        const char* name;
        std::int32_t count;
        std::int32_t sides;
        int iterations;  // 0: as many as Google Benchmark likes
    };
    const Ratio ratios[] = {
        {TotalModeOverPlainLoop, "TotalModeOverPlainLoop", INT_MAX, 6, 2},
        {TotalModeOverPlainLoop, "TotalModeOverPlainLoop", 100000000, 999, 0},
        {TotalModeOverPlainLoop, "TotalModeOverPlainLoop", 100000000, 6, 0},
        {IndividualOverTotal, "IndividualOverTotal", 1000000, 6, 0},
        {IndividualOverTotal, "IndividualOverTotal", 1000000, 999, 0},
        {IndividualOverTotal, "IndividualOverTotal", 1000000, 40000, 0},
        {IndividualOverTotal, "IndividualOverTotal", 100000000, 999, 0},
        {IndividualOverTotal, "IndividualOverTotal", 100000000, 40000, 0},
    };
    // Read before any path is forced, since each ratio case has to put this path back when it
    // ends.
    const KernelPath chosen = ActiveKernelPath();
    // The chosen path stands here twice, first and in its usual place. If it is SSE2, the list is
    // SSE2, AVX2, SSE2, chains, and the check on p below drops the third entry.
    const KernelPath paths[] = {chosen, KernelPath::kAvx2, KernelPath::kSse2, KernelPath::kChains};
    for (int p = 0; p < 4; ++p) {
        const KernelPath path = paths[p];
        if (p != 0 && path == chosen) continue;
        // The lambda below ignores what ForceKernelPath returns, so this check is what keeps an
        // unsupported path from being timed under the wrong name.
        if (!CpuRunsKernelPath(path)) {
            std::printf("this CPU cannot run the %s kernels: not timed\n", KernelPathName(path));
            continue;
        }
        for (const Ratio& ratio : ratios) {
            // Gives names such as "TotalModeOverPlainLoop/AVX2,chosen/dice:100000000/sides:6",
            // which tell the paths apart in the report.
            const std::string name = std::string(ratio.name) + "/" + KernelPathName(path) + (p == 0 ? ",chosen" : "") +
                                     "/dice:" + std::to_string(ratio.count) + "/sides:" + std::to_string(ratio.sides);
            // The lambda runs in RunSpecifiedBenchmarks, after this loop has ended, so it must
            // hold copies and no references to loop variables.
            const Ratio r = ratio;
            benchmark::internal::Benchmark* bench = benchmark::RegisterBenchmark(
                name.c_str(), [r, path, chosen](benchmark::State& state) {
                    // The library may call this several times while it settles the iteration
                    // count, so the path is forced and restored within each call.
                    ForceKernelPath(path);
                    r.run(state, r.count, r.sides);
                    ForceKernelPath(chosen);
                });
            bench->Unit(benchmark::kMillisecond);
            if (ratio.iterations != 0) bench->Iterations(ratio.iterations);
        }
    }
    // Initialize takes the library's own flags out of argv; whatever is left counts as
    // unrecognised and ends the program before anything is timed.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
