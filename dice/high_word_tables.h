// The low 16 bits of the generator state run a full-period generator of their own, untouched by
// the high bits. So the high word, whose low 15 bits are the draw, follows
//     high' = high * kHighMultiplier + carry(low)   (mod 2^16)
// and listing the carries in the low word's cycle order gives fixed tables that let 16-bit
// lanes (or 16-bit scalar chains) replace the 32-bit state arithmetic exactly. Window-free.
#pragma once

#include <cstdint>

#include "dice/generator.h"

constexpr std::uint32_t kLowCycleLength = 65536;
constexpr std::uint32_t kHighMultiplier = kLcgMultiplier & 0xFFFFu;  // also the low word's multiplier
constexpr std::uint32_t kLowIncrement = kLcgIncrement & 0xFFFFu;

// Steps from low word 0 to `low` along the low word's cycle (0 .. 65535).
std::uint32_t LowCyclePosition(std::uint16_t low);

// The carry of the step taken from the low word at each cycle position: kLowCycleLength entries.
const std::uint16_t* HighWordCarries();

// The same folded over kWideLanes steps, for lanes kWideLanes draws apart:
//     high_{k+kWideLanes} = high_k * kWideLaneMultiplier + wide[p_k]   (mod 2^16)
// kLowCycleLength + kWideLanes entries: the first kWideLanes repeat past the end, so a window
// of kWideLanes consecutive positions never wraps.
constexpr int kWideLanes = 32;
const std::uint16_t* WideLaneCarries();

constexpr std::uint16_t PowerMod16(std::uint32_t base, int exponent) {
    std::uint32_t result = 1;
    for (int i = 0; i < exponent; ++i) result = (result * base) & 0xFFFFu;
    return static_cast<std::uint16_t>(result);
}
constexpr std::uint16_t kWideLaneMultiplier = PowerMod16(kHighMultiplier, kWideLanes);
