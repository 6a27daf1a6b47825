/*
 * Checks the random number generator against a one-step reference, then the shortcuts that skip
 * over many draws. The generator is x * 214013 + 2531011 modulo 2^32, and JumpAhead folds many
 * such steps into one multiplier and increment. The table tests split the state into two 16-bit
 * halves: the low half runs through its own cycle of 65536 values, and a table indexed by the
 * place in that cycle supplies what it carries into the high half.
 */
#include "dice/generator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dice/high_word_tables.h"
#include "dice/roll_engine.h"
#include "tests/dice/roll_reference.h"

namespace {

TEST(Generator, SeedOneGivesTheReferenceSequence) {
    // Seed 1 steps to 214013 + 2531011 = 2745024, whose high word is 41, the first value.
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    SeedGenerator(1);
    for (int value : expected) EXPECT_EQ(NextRandom(), value);
}

TEST(Generator, MatchesTheDefinitionForManySeeds) {
    for (std::uint32_t seed : {0u, 2u, 12345u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        SeedGenerator(seed);
        ReferenceGenerator reference{seed};
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(NextRandom(), reference.Next()) << "seed " << seed << " draw " << i;
    }
}

TEST(Generator, JumpAheadEqualsSteppingOneByOne) {
    const std::uint32_t seed = 987654321u;
    ReferenceGenerator reference{seed};
    for (std::uint64_t steps = 0; steps <= 70000; ++steps) {
        if (steps < 300 || steps % 997 == 0 || steps == 65535 || steps == 65536 || steps == 65537) {
            // The check comes before the reference steps, so 0 steps must leave the seed
            // unchanged.
            ASSERT_EQ(Advance(seed, JumpAhead(steps)), reference.state) << steps << " steps";
        }
        reference.Next();
    }
}

TEST(Generator, JumpAheadComposesAndHasTheFullPeriod) {
    // The generator visits all 2^32 states before it repeats.
    const LcgStep period = JumpAhead(std::uint64_t{1} << 32);
    EXPECT_EQ(period.multiplier, 1u);
    EXPECT_EQ(period.increment, 0u);
    // The jump of 2^32 steps changes nothing, so the period divides 2^32. As 2^31 steps do not
    // lead back to 5, the period is no smaller divisor and must be 2^32 itself.
    EXPECT_NE(Advance(5u, JumpAhead(std::uint64_t{1} << 31)), 5u);
    // Each pair adds up to 2147483647, the largest count a row can hold.
    const std::uint64_t parts[][2] = {{1, 2147483646}, {65536, 2147418111}, {123456789, 2024026858}};
    for (const auto& part : parts) {
        const std::uint32_t whole = Advance(77u, JumpAhead(part[0] + part[1]));
        EXPECT_EQ(Advance(Advance(77u, JumpAhead(part[0])), JumpAhead(part[1])), whole);
    }
}

TEST(HighWordTables, LowCyclePositionInvertsTheLowWordCycle) {
    // Position 0 is the low word 0, and position 1 is 2531011 modulo 65536 = 40643.
    std::uint32_t low = 0;
    for (std::uint32_t position = 0; position < kLowCycleLength; ++position) {
        ASSERT_EQ(LowCyclePosition(static_cast<std::uint16_t>(low)), position);
        low = (low * 214013u + 2531011u) & 0xFFFFu;
    }
    EXPECT_EQ(low, 0u);  // the low word's period is exactly 65536
}

TEST(HighWordTables, CarriesReproduceTheHighWordOverAWholeCycle) {
    for (std::uint32_t seed : {0u, 0xDEADBEEFu}) {
        ReferenceGenerator reference{seed};
        std::uint32_t high = seed >> 16;
        std::uint32_t position = LowCyclePosition(static_cast<std::uint16_t>(seed));
        const std::uint16_t* carries = HighWordCarries();
        for (std::uint32_t step = 0; step < kLowCycleLength + 10; ++step) {
            // The carry belongs to the low word before the step, so it is read before the position
            // moves on. From state 0 the next state is 2531011, so the first carry is its high
            // word, 38. The ten extra steps take the position past the end of the table.
            high = (high * kHighMultiplier + carries[position]) & 0xFFFFu;
            position = (position + 1) % kLowCycleLength;
            reference.Next();
            ASSERT_EQ(high, reference.state >> 16) << "seed " << seed << " step " << step;
        }
    }
}

TEST(HighWordTables, WideCarriesJumpKWideLanesDraws) {
    const std::uint16_t* wide = WideLaneCarries();
    for (std::uint32_t seed : {3u, 0x12345678u, 0xFFFFFFFFu}) {
        ReferenceGenerator reference{seed};
        // Every cycle position in turn: the state after k draws, and after k + kWideLanes.
        std::vector<std::uint32_t> states;
        // The extra kWideLanes states give the last cycle position a later state to compare with.
        for (std::uint32_t i = 0; i < kLowCycleLength + kWideLanes; ++i) {
            states.push_back(reference.state);
            reference.Next();
        }
        for (std::uint32_t k = 0; k < kLowCycleLength; ++k) {
            const std::uint32_t position = LowCyclePosition(static_cast<std::uint16_t>(states[k]));
            const std::uint32_t high = ((states[k] >> 16) * kWideLaneMultiplier + wide[position]) & 0xFFFFu;
            ASSERT_EQ(high, states[k + kWideLanes] >> 16) << "seed " << seed << " draw " << k;
        }
    }
    // The first kWideLanes entries are repeated after the end, so that many neighbours can be read
    // from any position without wrapping.
    for (int i = 0; i < kWideLanes; ++i) EXPECT_EQ(wide[kLowCycleLength + i], wide[i]);
}

}  // namespace
