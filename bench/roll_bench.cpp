// Google Benchmark cases for the roll engine; dice/s is the items_per_second column.
#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <cstdint>

#include "bench/bench_cases.h"
#include "dice/roll_engine.h"

namespace {

void SetDiceCounters(benchmark::State& state, std::int64_t dicePerIteration) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * dicePerIteration);
    state.counters["peak_rss_KiB"] = static_cast<double>(PeakResidentKiB());
}

void TotalMode(benchmark::State& state) {
    const auto count = static_cast<std::int32_t>(state.range(0));
    const auto sides = static_cast<std::int32_t>(state.range(1));
    for (auto _ : state) {
        SeedGenerator(kBenchSeed);
        benchmark::DoNotOptimize(RollDice(count, sides, 0));
    }
    SetDiceCounters(state, count);
}

void IndividualMode(benchmark::State& state) {
    const auto count = static_cast<std::int32_t>(state.range(0));
    const auto sides = static_cast<std::int32_t>(state.range(1));
    for (auto _ : state) benchmark::DoNotOptimize(RollOneRow(count, sides, false));
    SetDiceCounters(state, count);
}

void PlainLoop(benchmark::State& state) {
    const auto count = static_cast<std::int32_t>(state.range(0));
    auto sides = static_cast<std::int32_t>(state.range(1));
    for (auto _ : state) {
        benchmark::DoNotOptimize(sides);  // a divisor the compiler cannot see
        benchmark::DoNotOptimize(PlainLoopTotal(kBenchSeed, count, sides));
    }
    SetDiceCounters(state, count);
}

// The engine's total mode and the plain loop side by side, and their ratio.
void TotalModeOverPlainLoop(benchmark::State& state) {
    const auto count = static_cast<std::int32_t>(state.range(0));
    auto sides = static_cast<std::int32_t>(state.range(1));
    double engineSeconds = 0;
    double plainSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        SeedGenerator(kBenchSeed);
        const std::int64_t engine = RollDice(count, sides, 0);
        const auto middle = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(sides);
        const std::int64_t plain = PlainLoopTotal(kBenchSeed, count, sides);
        const auto end = std::chrono::steady_clock::now();
        if (engine != plain) state.SkipWithError("the engine and the plain loop disagree");
        engineSeconds += std::chrono::duration<double>(middle - start).count();
        plainSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double dice = static_cast<double>(state.iterations()) * count;
    state.counters["engine_dice_per_s"] = dice / engineSeconds;
    state.counters["plain_dice_per_s"] = dice / plainSeconds;
    state.counters["speedup"] = plainSeconds / engineSeconds;
}

void WholeTable(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(RollWholeTable());
    SetDiceCounters(state, 6 * 999);
}

}  // namespace

BENCHMARK(TotalMode)->ArgNames({"dice", "sides"})->Args({999, 6})->Args({1000000, 6})->Args({100000000, 6})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(IndividualMode)->ArgNames({"dice", "sides"})->Args({999, 6})->Args({1000000, 6})->Args({100000000, 6})
    ->Unit(benchmark::kMicrosecond);
// 40000 sides: every draw is its own face, so the list of the highest stays open longest.
BENCHMARK(IndividualMode)->ArgNames({"dice", "sides"})->Args({999, 40000})->Args({1000000, 40000})
    ->Args({100000000, 40000})->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainLoop)->ArgNames({"dice", "sides"})->Args({999, 6})->Args({1000000, 6})->Args({100000000, 6})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(TotalModeOverPlainLoop)->ArgNames({"dice", "sides"})->Args({100000000, 6})->Args({100000000, 999})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(TotalMode)->Name("TotalModeMaxCount")->ArgNames({"dice", "sides"})->Args({INT_MAX, 6})->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(WholeTable)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
