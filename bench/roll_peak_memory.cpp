// Rolls one row once and prints the process's peak resident memory, so that runs with
// different counts (each its own process) show whether memory follows the count.
//   roll_peak_memory COUNT SIDES total|each [AVX2|SSE2|chains]
// The kernel path is the one the engine picks for this CPU unless one is named.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/bench_cases.h"
#include "dice/face_kernels.h"

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: roll_peak_memory COUNT SIDES total|each [AVX2|SSE2|chains]\n");
        return 2;
    }
    if (argc == 5) {
        bool known = false;
        for (int p = 0; p < kKernelPathCount; ++p) {
            const KernelPath path = static_cast<KernelPath>(p);
            if (std::strcmp(argv[4], KernelPathName(path)) != 0) continue;
            known = true;
            if (!ForceKernelPath(path)) {
                std::fprintf(stderr, "roll_peak_memory: this CPU cannot run the %s kernels\n", argv[4]);
                return 1;
            }
        }
        if (!known) {
            std::fprintf(stderr, "roll_peak_memory: no kernel path named %s\n", argv[4]);
            return 2;
        }
    }
    const long count = std::strtol(argv[1], nullptr, 10);
    const long sides = std::strtol(argv[2], nullptr, 10);
    const bool total = std::strcmp(argv[3], "total") == 0;
    const unsigned long long before = static_cast<unsigned long long>(PeakResidentKiB());
    const std::size_t length = RollOneRow(static_cast<std::int32_t>(count), static_cast<std::int32_t>(sides), total);
    std::printf("%ld dice d%ld %s (%s): peak %llu KiB (%llu KiB before the roll), text of %lu characters\n", count, sides,
                total ? "total" : "each", KernelPathName(ActiveKernelPath()),
                static_cast<unsigned long long>(PeakResidentKiB()), before, static_cast<unsigned long>(length));
    return 0;
}
