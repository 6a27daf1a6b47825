// The roll engine's rules written out literally, one die at a time, for the tests to hold the
// engine's fast paths against.
#pragma once

#include <cstdint>
#include <string>

#include "dice/roll_engine.h"

// The rand()/srand() generator as its definition gives it.
struct ReferenceGenerator {
    std::uint32_t state;
    int Next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

// One die: rand() % sides + 1 with a 64-bit remainder (so any 32-bit sides is defined); a die
// of 0 sides counts 0 and draws nothing.
std::int64_t ReferenceDie(ReferenceGenerator& generator, std::int32_t sides);

std::int64_t ReferenceRollDice(ReferenceGenerator& generator, std::int32_t count, std::int32_t sides,
                               std::int32_t modifier);

// The Results text of one row: the total, or every die's value (each with the modifier, floored
// at 1) sorted by qsort with CompareDescending, "%lld" joined by commas, cut after the last
// whole value that fits in 255 characters.
std::string ReferenceRowText(ReferenceGenerator& generator, const RowSetting& row);

void ReferenceRollAllRows(std::uint32_t seed, const RowSetting (&rows)[kRowCount], ResultsTexts& results);

RowSetting MakeRow(bool rollEnabled, bool addTogether, std::int32_t count, std::int32_t sides, std::int32_t modifier);
