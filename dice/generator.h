// The dice generator: the classic rand()/srand() linear congruential generator, and the
// jump-ahead that lets fast paths split one stream into independent lanes. Window-free.
#pragma once

#include <cstdint>

constexpr std::uint32_t kLcgMultiplier = 214013u;
constexpr std::uint32_t kLcgIncrement = 2531011u;
constexpr int kDrawLimit = 32768;  // draws are 0 .. 32767

// One affine map of the state, state -> state * multiplier + increment (mod 2^32).
struct LcgStep {
    std::uint32_t multiplier;
    std::uint32_t increment;
};

constexpr std::uint32_t Advance(std::uint32_t state, LcgStep step) {
    return state * step.multiplier + step.increment;
}

// `first`, then `second`.
constexpr LcgStep ThenStep(LcgStep first, LcgStep second) {
    return {second.multiplier * first.multiplier, second.multiplier * first.increment + second.increment};
}

// The map that advances the state by `draws` draws at once, by repeated squaring.
constexpr LcgStep JumpAhead(std::uint64_t draws) {
    LcgStep result{1u, 0u};
    LcgStep power{kLcgMultiplier, kLcgIncrement};
    while (draws != 0) {
        if (draws & 1u) result = ThenStep(result, power);
        power = ThenStep(power, power);
        draws >>= 1;
    }
    return result;
}

constexpr int DrawFromState(std::uint32_t state) { return static_cast<int>((state >> 16) & 0x7FFFu); }

inline int NextDraw(std::uint32_t& state) {
    state = state * kLcgMultiplier + kLcgIncrement;
    return DrawFromState(state);
}

// The process-wide state behind SeedGenerator/NextRandom (declared in roll_engine.h).
std::uint32_t GeneratorState();
void SetGeneratorState(std::uint32_t state);
