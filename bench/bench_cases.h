// The cases that both roll benchmarks time: the native Google Benchmark program and the small
// timing program of the cross build.
#pragma once

#include <cstdint>

#include "dice/roll_engine.h"

constexpr std::uint32_t kBenchSeed = 20240601u;

// The textbook loop, one draw and one division by a run-time divisor per die.
std::int64_t PlainLoopTotal(std::uint32_t seed, std::int32_t count, std::int32_t sides);

// One ticked row of `count` dice in the total or the individual mode; returns the text's length
// so that the work cannot be optimised away.
std::size_t RollOneRow(std::int32_t count, std::int32_t sides, bool addTogether);

// Six rows of 999 individual dice.
std::size_t RollWholeTable();

// The process's peak resident memory so far, in KiB (0 where the platform does not tell).
std::uint64_t PeakResidentKiB();
