/*
 * Sets up the lanes the vector kernels start from and turns their scans into list entries.
 * StartLanes spreads consecutive draws over the lanes, and CollectFromScans calls a scan again and
 * again on that same state, offering its hits to the list. Each scan resumes where the last
 * stopped, so the lanes must not be reset in between.
 */
#include "dice/face_kernels_lanes.h"

#include "dice/generator.h"

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

namespace {

int LowestSetBit(std::uint32_t bits) {  // bits != 0
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctz(bits);
#elif defined(_MSC_VER)
    unsigned long index;
    _BitScanForward(&index, bits);
    return static_cast<int>(index);
#else
    int index = 0;
    while ((bits & 1u) == 0) {
        bits >>= 1;
        ++index;
    }
    return index;
#endif
}

}  // namespace

LaneState StartLanes(std::uint32_t state) {
    LaneState lanes{};
    for (int j = 0; j < kWideLanes; ++j) {
        state = Advance(state, LcgStep{kLcgMultiplier, kLcgIncrement});
        // One position serves all lanes, as lane j's low word lies j places further along the
        // cycle.
        if (j == 0) lanes.position = LowCyclePosition(static_cast<std::uint16_t>(state));
        lanes.high[j] = static_cast<std::uint16_t>(state >> 16);
    }
    return lanes;
}

// With divisor 6 a round adds at most 2 * 5 = 10 to a lane, so 6553 rounds reach 65530 and still
// fit. The divisor must be at least 2, or this divides by zero.
std::uint32_t RoundsPerWidening(std::uint32_t divisor) { return 65535u / (2u * (divisor - 1u)); }

std::uint32_t CollectFromScans(LaneState& lanes, std::uint32_t rounds, const FaceDivisor& die, TopFaces& top,
                               ScanRoundsKernel scan) {
    std::uint16_t faces[kWideLanes];
    for (std::uint32_t left = rounds; left != 0;) {
        const LaneScan found = scan(lanes, left, die, top.admit, faces);
        left -= found.rounds;
        if (found.entering == 0) break;
        for (std::uint32_t bits = found.entering; bits != 0; bits &= bits - 1) {
            const std::uint16_t face = faces[LowestSetBit(bits)];
            if (face >= top.admit) AdmitFace(top, face);  // the bar may have risen since the scan
        }
        // No face reaches the divisor, so once the bar does, nothing more can enter.
        if (top.admit >= die.divisor) return rounds - left;
    }
    return rounds;
}
