#include "dice/high_word_tables.h"

namespace {

std::uint16_t CarryFrom(std::uint32_t low) {
    // The full product, wrapped to 32 bits, still holds the carry's low 16 bits in its high half.
    return static_cast<std::uint16_t>((low * kLcgMultiplier + kLcgIncrement) >> 16);
}

void FillCarries(std::uint16_t* carries) {
    std::uint32_t low = 0;
    for (std::uint32_t position = 0; position < kLowCycleLength; ++position) {
        carries[position] = CarryFrom(low);
        low = (low * kHighMultiplier + kLowIncrement) & 0xFFFFu;
    }
}

void FillWideCarries(const std::uint16_t* carries, std::uint16_t* wide) {
    // wide[q] = sum over i < kWideLanes of a^(kWideLanes-1-i) * carry[q+i], slid along q.
    std::uint32_t window = 0;
    for (int i = 0; i < kWideLanes; ++i) window = window * kHighMultiplier + carries[i];
    for (std::uint32_t q = 0; q < kLowCycleLength; ++q) {
        wide[q] = static_cast<std::uint16_t>(window);
        const std::uint32_t leaving = static_cast<std::uint32_t>(kWideLaneMultiplier) * carries[q];
        const std::uint32_t entering = carries[(q + kWideLanes) % kLowCycleLength];
        window = (window * kHighMultiplier - leaving + entering) & 0xFFFFu;
    }
    for (int i = 0; i < kWideLanes; ++i) wide[kLowCycleLength + i] = wide[i];
}

}  // namespace

std::uint32_t LowCyclePosition(std::uint16_t low) {
    // Bit i of the low word after j steps from 0 depends only on bits 0..i of j, so the distance
    // is settled one bit at a time, stepping by 2^i when bit i still differs.
    std::uint32_t current = 0;
    std::uint32_t multiplier = kHighMultiplier;
    std::uint32_t increment = kLowIncrement;
    std::uint32_t distance = 0;
    for (std::uint32_t bit = 1; bit < kLowCycleLength; bit <<= 1) {
        if ((current ^ low) & bit) {
            current = (current * multiplier + increment) & 0xFFFFu;
            distance |= bit;
        }
        increment = ((multiplier + 1) * increment) & 0xFFFFu;
        multiplier = (multiplier * multiplier) & 0xFFFFu;
    }
    return distance;
}

const std::uint16_t* HighWordCarries() {
    static std::uint16_t carries[kLowCycleLength];
    static const bool filled = (FillCarries(carries), true);
    (void)filled;
    return carries;
}

const std::uint16_t* WideLaneCarries() {
    static std::uint16_t wide[kLowCycleLength + kWideLanes];
    static const bool filled = (FillWideCarries(HighWordCarries(), wide), true);
    (void)filled;
    return wide;
}
