// The roll benchmark's cases for builds without Google Benchmark (the i686 program under Wine):
// each case is repeated for at least a quarter of a second and its best round is printed.
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "bench/bench_cases.h"
#include "dice/roll_engine.h"

namespace {

volatile std::int64_t sink;  // keeps every result alive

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

void PrintDiceRate(const char* what, std::int32_t count, std::int32_t sides, double seconds) {
    std::printf("%-34s %10ld dice d%-6ld %14.0f dice/s  %12.3f ms  peak %llu KiB\n", what, static_cast<long>(count),
                static_cast<long>(sides), count / seconds, seconds * 1e3,
                static_cast<unsigned long long>(PeakResidentKiB()));
}

}  // namespace

int main() {
    const std::int32_t counts[] = {999, 1000000, 100000000};
    for (std::int32_t count : counts) {
        PrintDiceRate("total mode", count, 6, BestSeconds([&] {
            SeedGenerator(kBenchSeed);
            sink = RollDice(count, 6, 0);
        }));
    }
    for (std::int32_t sides : {6, 40000}) {
        for (std::int32_t count : counts) {
            PrintDiceRate("individual mode", count, sides,
                          BestSeconds([&] { sink = static_cast<std::int64_t>(RollOneRow(count, sides, false)); }));
        }
    }
    for (std::int32_t sides : {6, 999}) {
        volatile std::int32_t divisor = sides;  // a divisor the compiler cannot see
        const double plain = BestSeconds([&] { sink = PlainLoopTotal(kBenchSeed, 100000000, divisor); });
        const double engine = BestSeconds([&] {
            SeedGenerator(kBenchSeed);
            sink = RollDice(100000000, sides, 0);
        });
        PrintDiceRate("plain loop", 100000000, sides, plain);
        std::printf("%-34s %10ld dice d%-6ld %14.2f x\n", "total mode over plain loop", 100000000L,
                    static_cast<long>(sides), plain / engine);
    }
    PrintDiceRate("total mode, largest count", INT_MAX, 6, BestSeconds([] {
        SeedGenerator(kBenchSeed);
        sink = RollDice(INT_MAX, 6, 0);
    }));
    const double table = BestSeconds([] { sink = static_cast<std::int64_t>(RollWholeTable()); });
    std::printf("%-34s %10.3f us  peak %llu KiB\n", "whole table, 6 rows of 999 each", table * 1e6,
                static_cast<unsigned long long>(PeakResidentKiB()));
    return 0;
}
