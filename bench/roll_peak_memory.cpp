// Rolls one row once and prints the process's peak resident memory, so that runs with
// different counts (each its own process) show whether memory follows the count.
//   roll_peak_memory COUNT SIDES total|each
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/bench_cases.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: roll_peak_memory COUNT SIDES total|each\n");
        return 2;
    }
    const long count = std::strtol(argv[1], nullptr, 10);
    const long sides = std::strtol(argv[2], nullptr, 10);
    const bool total = std::strcmp(argv[3], "total") == 0;
    const unsigned long long before = static_cast<unsigned long long>(PeakResidentKiB());
    const std::size_t length = RollOneRow(static_cast<std::int32_t>(count), static_cast<std::int32_t>(sides), total);
    std::printf("%ld dice d%ld %s: peak %llu KiB (%llu KiB before the roll), text of %lu characters\n", count, sides,
                total ? "total" : "each", static_cast<unsigned long long>(PeakResidentKiB()), before,
                static_cast<unsigned long>(length));
    return 0;
}
