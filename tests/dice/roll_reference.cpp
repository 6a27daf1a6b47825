/*
 * Rolls dice in the plainest way, one draw and one die at a time, to give the expected results for
 * the kernel and engine tests. The caller's generator is passed down by reference, so consecutive
 * dice and rows continue one stream.
 */
#include "tests/dice/roll_reference.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

std::int64_t ReferenceDie(ReferenceGenerator& generator, std::int32_t sides) {
    // Returns before drawing, so dice without sides leave the stream where it is.
    if (sides == 0) return 0;
    // The remainder takes the sign of the draw, so 41 gives 6 for both 6 and -6 sides.
    return static_cast<std::int64_t>(generator.Next()) % static_cast<std::int64_t>(sides) + 1;
}

std::int64_t ReferenceRollDice(ReferenceGenerator& generator, std::int32_t count, std::int32_t sides,
                               std::int32_t modifier) {
    std::int64_t sum = 0;
    for (std::int32_t i = 0; i < count; ++i) sum += ReferenceDie(generator, sides);
    const std::int64_t total = sum + modifier;
    // The lower limit of 1 applies after the modifier, not to the dice.
    return total >= 1 ? total : 1;
}

std::string ReferenceRowText(ReferenceGenerator& generator, const RowSetting& row) {
    char number[32];
    if (row.addTogether != 0) {
        std::snprintf(number, sizeof number, "%lld",
                      static_cast<long long>(ReferenceRollDice(generator, row.count, row.sides, row.modifier)));
        return number;
    }
    std::vector<std::int64_t> values;
    // Every die is rolled, even those whose values are cut later, so the stream ends in the right
    // place.
    for (std::int32_t i = 0; i < row.count; ++i) values.push_back(ReferenceRollDice(generator, 1, row.sides, row.modifier));
    if (!values.empty()) std::qsort(values.data(), values.size(), sizeof values[0], CompareDescending);
    std::string joined;
    for (std::int64_t value : values) {
        if (!joined.empty()) joined += ',';
        std::snprintf(number, sizeof number, "%lld", static_cast<long long>(value));
        joined += number;
        if (joined.size() > 255) break;  // the rest is cut anyway
    }
    if (joined.size() > 255) {
        // With 64 values of three digits, character 256 is the comma after the last one; keeping
        // it gives all 255 characters, where a cut at 255 would lose a whole value. Values are
        // short, so a comma is always found.
        joined.resize(256);                       // one past the limit tells a whole value from a cut one
        joined.resize(joined.find_last_of(','));  // back to the last comma at or before the limit
    }
    return joined;
}

void ReferenceRollAllRows(std::uint32_t seed, const RowSetting (&rows)[kRowCount], ResultsTexts& results) {
    ReferenceGenerator generator{seed};
    for (int r = 0; r < kRowCount; ++r) {
        // An unticked row takes no draws and keeps its text.
        if (rows[r].rollEnabled == 0) continue;
        const std::string text = ReferenceRowText(generator, rows[r]);
        std::snprintf(results[r], sizeof results[r], "%s", text.c_str());
    }
}

RowSetting MakeRow(bool rollEnabled, bool addTogether, std::int32_t count, std::int32_t sides, std::int32_t modifier) {
    RowSetting row{};
    std::snprintf(row.label, sizeof row.label, "%s", "row");
    row.rollEnabled = rollEnabled ? 1 : 0;
    row.addTogether = addTogether ? 1 : 0;
    row.count = count;
    row.sides = sides;
    row.modifier = modifier;
    return row;
}
