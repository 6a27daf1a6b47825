// The roll engine: turns the six rows into their Results texts. Window-free.
#pragma once

#include <cstdint>

#include "dice/row_setting.h"

constexpr int kResultsTextSize = 256;  // 255 characters and a NUL

using ResultsTexts = char[kRowCount][kResultsTextSize];

// The process-wide generator: the classic rand()/srand() LCG, kept here rather than taken from
// the host's C runtime so that the same seed gives the same dice everywhere.
void SeedGenerator(std::uint32_t seed);
int NextRandom();  // 0 .. 32767

// count dice of `sides` faces plus `modifier`, floored at 1. Exact for any 32-bit inputs.
std::int64_t RollDice(std::int32_t count, std::int32_t sides, std::int32_t modifier);

// qsort comparator over std::int64_t values: sorts from high to low.
int CompareDescending(const void* a, const void* b);

// Milliseconds since the process started (the C runtime's clock() on Windows).
std::uint32_t MillisecondsSinceStart();

// Reseeds from MillisecondsSinceStart(), then fills results[r] for every row whose rollEnabled
// is set, in row order from one generator stream; other rows' texts are left untouched.
void RollAllRows(const RowSetting (&rows)[kRowCount], ResultsTexts& results);

// The same with a given seed: the seam the tests use.
void RollAllRowsWithSeed(std::uint32_t seed, const RowSetting (&rows)[kRowCount], ResultsTexts& results);
