#include "dice/face_kernels_lanes.h"

#include "dice/generator.h"

LaneStart StartLanes(std::uint32_t state) {
    LaneStart lanes{};
    for (int j = 0; j < kWideLanes; ++j) {
        state = Advance(state, LcgStep{kLcgMultiplier, kLcgIncrement});
        if (j == 0) lanes.position = LowCyclePosition(static_cast<std::uint16_t>(state));
        lanes.high[j] = static_cast<std::uint16_t>(state >> 16);
    }
    return lanes;
}

std::uint32_t RoundsPerWidening(std::uint32_t divisor) { return 65535u / (2u * (divisor - 1u)); }
