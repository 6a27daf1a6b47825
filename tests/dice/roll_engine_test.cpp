/*
 * Checks the engine that turns a table of dice rows into result texts. Some tests state properties
 * that hold for any seed, such as range, order and length; others compare the texts with the slow
 * reference roll for the same seed. The ticked rows of a table draw from one shared stream in row
 * order, so a row that draws too many or too few dice shifts the rows after it and the next random
 * number. The last tests cover the millisecond clock that seeds an ordinary roll.
 */
#include "dice/roll_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dice/generator.h"
#include "tests/dice/roll_reference.h"
#include "tests/support/split_text.h"

namespace {

// The settings and the texts of one whole table, kept together so that a copy made before rolling
// gives an independent second run.
struct Table {
    RowSetting rows[kRowCount];
    ResultsTexts results;
};

// Six rows, the first one as given and the rest not ticked; every Results starts as "old".
Table OneRow(const RowSetting& row) {
    Table table{};
    table.rows[0] = row;
    for (int r = 1; r < kRowCount; ++r) table.rows[r] = MakeRow(false, true, 1, 6, 0);
    for (auto& text : table.results) std::snprintf(text, sizeof text, "%s", "old");
    return table;
}

// Shapes that hold for any generator seed: the worked examples and the edge cases.
struct ShapeCase {
    const char* what;
    RowSetting row;
    std::int64_t lowest, highest;  // every value shown lies within
    int values;                    // how many values the text holds (1 for a total)
};

// A total is the sum plus the modifier, raised to 1 if lower; in a list that is done for each die,
// so 2 d 4 - 3 shows 1 twice. A negative count rolls no dice. The long lists are limited by their
// text: 23 values of 10 digits with 22 commas take 252 characters and a 24th would need 263, while
// 128 single digits take exactly 255.
const ShapeCase kShapes[] = {
    {"3 d 6 + 2, total", MakeRow(true, true, 3, 6, 2), 5, 20, 1},
    {"4 d 6, each", MakeRow(true, false, 4, 6, 0), 1, 6, 4},
    {"2 d 4 - 3, each", MakeRow(true, false, 2, 4, -3), 1, 1, 2},
    {"0 d 6 + 5, total", MakeRow(true, true, 0, 6, 5), 5, 5, 1},
    {"0 d 6 + 0, total", MakeRow(true, true, 0, 6, 0), 1, 1, 1},
    {"0 d 6, each", MakeRow(true, false, 0, 6, 0), 0, 0, 0},
    {"-5 d 6 + 3, each", MakeRow(true, false, -5, 6, 3), 0, 0, 0},
    {"-5 d 6 + 3, total", MakeRow(true, true, -5, 6, 3), 3, 3, 1},
    {"7 d 1 + 2, total", MakeRow(true, true, 7, 1, 2), 9, 9, 1},
    {"7 d 1 + 2, each", MakeRow(true, false, 7, 1, 2), 3, 3, 7},
    {"5 d 1 - 9, each", MakeRow(true, false, 5, 1, -9), 1, 1, 5},
    {"10 d 20 - 999, total", MakeRow(true, true, 10, 20, -999), 1, 1, 1},
    {"10 d 20 - 15, each", MakeRow(true, false, 10, 20, -15), 1, 5, 10},
    {"3 d 0 + 2, total", MakeRow(true, true, 3, 0, 2), 2, 2, 1},
    {"3 d 0 + 2, each", MakeRow(true, false, 3, 0, 2), 2, 2, 3},
    {"3 d 0 - 2, each", MakeRow(true, false, 3, 0, -2), 1, 1, 3},
    {"4 d -6, each", MakeRow(true, false, 4, -6, 0), 1, 6, 4},
    {"2^31-1 d 1 + 2^31-1, total", MakeRow(true, true, INT_MAX, 1, INT_MAX), 4294967294LL, 4294967294LL, 1},
    {"2^31-1 d 0 - 2^31, total", MakeRow(true, true, INT_MAX, 0, INT_MIN), 1, 1, 1},
    {"-2^31 d 6 + 2^31-1, total", MakeRow(true, true, INT_MIN, 6, INT_MAX), INT_MAX, INT_MAX, 1},
    {"2 d -2^31 + 2^31-1, each", MakeRow(true, false, 2, INT_MIN, INT_MAX), 2147483648LL, 2147483647LL + 32768, 2},
    {"2^31-1 d 1 + 2^31-1, each", MakeRow(true, false, INT_MAX, 1, INT_MAX), 2147483648LL, 2147483648LL, 23},
    {"2^31-1 d 0 + 7, each", MakeRow(true, false, INT_MAX, 0, 7), 7, 7, 128},
};

TEST(RollEngine, ShapesHoldForEverySeed) {
    for (const ShapeCase& shape : kShapes) {
        for (std::uint32_t seed : {0u, 1u, 777u, 0xFFFFFFFFu}) {
            Table table = OneRow(shape.row);
            RollAllRowsWithSeed(seed, table.rows, table.results);
            const std::string text = table.results[0];
            const std::vector<std::string> values = SplitText(text, ',');
            // Must stop the test on a mismatch only after printing the text; a row without dice
            // has to split into no values at all, which is what the entries with 0 expect.
            ASSERT_EQ(static_cast<int>(values.size()), shape.values) << shape.what << ": \"" << text << "\"";
            EXPECT_LE(text.size(), 255u) << shape.what;
            // Starting at the largest value lets the first number pass the order check whatever it
            // is.
            std::int64_t previous = INT64_MAX;
            for (const std::string& value : values) {
                const std::int64_t number = std::strtoll(value.c_str(), nullptr, 10);
                EXPECT_EQ(std::to_string(number), value) << shape.what;  // plain decimal, no padding
                EXPECT_GE(number, shape.lowest) << shape.what << ": " << text;
                EXPECT_LE(number, shape.highest) << shape.what << ": " << text;
                EXPECT_LE(number, previous) << shape.what << " is not high to low: " << text;
                previous = number;
            }
            // Only the first row is ticked, so the other texts must come through untouched.
            for (int r = 1; r < kRowCount; ++r) EXPECT_STREQ(table.results[r], "old") << shape.what;
        }
    }
}

TEST(RollEngine, EqualValuesStandSideBySide) {
    // 30 d 3 has to repeat values; each run of equal values is contiguous in a sorted list.
    Table table = OneRow(MakeRow(true, false, 30, 3, 0));
    RollAllRowsWithSeed(99, table.rows, table.results);
    const std::vector<std::string> values = SplitText(table.results[0], ',');
    ASSERT_EQ(values.size(), 30u);
    int changes = 0;
    // Each comparison adds 1 where two neighbours differ. Three possible values in sorted order
    // can change at most twice, while scattered equal values would give more changes.
    for (std::size_t i = 1; i < values.size(); ++i) changes += values[i] != values[i - 1];
    EXPECT_LE(changes, 2) << table.results[0];
}

TEST(RollEngine, UntickedRowsKeepTheirTextAndDrawNothing) {
    Table table{};
    for (int r = 0; r < kRowCount; ++r) {
        // Rows 0, 2 and 4 are ticked; row 0 shows a total and the other two show lists.
        table.rows[r] = MakeRow(r % 2 == 0, r % 3 == 0, 5 + r, 6 + r, r);
        std::snprintf(table.results[r], sizeof table.results[r], "kept %d", r);
    }
    RollAllRowsWithSeed(5, table.rows, table.results);
    ResultsTexts expected;
    for (int r = 0; r < kRowCount; ++r) std::snprintf(expected[r], sizeof expected[r], "kept %d", r);
    // The reference rolls only the ticked rows. If row 1 drew any dice, row 2 would start at a
    // different place in the stream and its text would normally differ.
    ReferenceRollAllRows(5, table.rows, expected);
    for (int r = 0; r < kRowCount; ++r) EXPECT_STREQ(table.results[r], expected[r]) << "row " << r;
    for (int r = 1; r < kRowCount; r += 2) EXPECT_STREQ(table.results[r], ("kept " + std::to_string(r)).c_str());
}

TEST(RollEngine, SameSeedSameTexts) {
    Table first = OneRow(MakeRow(true, false, 50, 100, 0));
    // Copied before the first roll, so both tables start from the same rows and texts.
    Table second = first;
    RollAllRowsWithSeed(31337, first.rows, first.results);
    RollAllRowsWithSeed(31337, second.rows, second.results);
    EXPECT_STREQ(first.results[0], second.results[0]);
    Table other = OneRow(MakeRow(true, false, 50, 100, 0));
    RollAllRowsWithSeed(31338, other.rows, other.results);
    EXPECT_STRNE(first.results[0], other.results[0]);
}

TEST(RollEngine, RollDiceIsExactAtTheLimits) {
    SeedGenerator(8);
    // The total is 2 * 2147483647, which needs more than 32 bits. In the next call every die with
    // -1 sides shows 1, so the result is 2147483647 - 5.
    EXPECT_EQ(RollDice(INT_MAX, 1, INT_MAX), 4294967294LL);
    EXPECT_EQ(RollDice(INT_MAX, -1, -5), 2147483642LL);
    EXPECT_EQ(RollDice(INT_MAX, -1, INT_MIN), 1);  // 2^31-1 ones less 2^31 is -1: floored
    EXPECT_EQ(RollDice(INT_MAX, 0, INT_MAX), INT_MAX);
    EXPECT_EQ(RollDice(INT_MIN, 6, INT_MIN), 1);
    EXPECT_EQ(RollDice(0, INT_MIN, 0), 1);
    EXPECT_EQ(RollDice(1, 1, INT_MIN), 1);
}

// Compares the next random number as well as the total, because a roll may give the right total
// and still leave the stream in the wrong place. One-sided dice use up a draw although their value
// is fixed; dice with 0 sides and negative counts use none.
TEST(RollEngine, RollDiceAdvancesTheStreamByOneDrawPerDie) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, 6}, {1, 6}, {1000, 6}, {1000, 0}, {100000, 1}, {100000, INT_MIN}, {-3, 6}, {INT_MIN, 6},
    };
    for (const auto& [count, sides] : cases) {
        SeedGenerator(1234);
        ReferenceGenerator reference{1234};
        const std::int64_t expected = ReferenceRollDice(reference, count, sides, 0);
        EXPECT_EQ(RollDice(count, sides, 0), expected) << count << " d " << sides;
        EXPECT_EQ(NextRandom(), reference.Next()) << count << " d " << sides;
    }
    // Too many dice to draw here one by one: the stream moves by exactly 2^31-1 draws.
    SeedGenerator(1234);
    RollDice(INT_MAX, 1, 0);
    // JumpAhead gives the state after 2147483647 draws without making them, so the final state can
    // be checked although the reference would take too long.
    EXPECT_EQ(GeneratorState(), Advance(1234u, JumpAhead(INT_MAX)));
    SeedGenerator(1234);
    RollDice(INT_MAX, 0, 0);  // dice without faces draw nothing
    EXPECT_EQ(GeneratorState(), 1234u);
}

TEST(RollEngine, CompareDescendingSortsHighToLow) {
    // The values beyond 32 bits catch a comparison that narrows its arguments: cut to 32 bits,
    // -2147483649 would become 2147483647 and sort near the top. Subtracting would not do either,
    // as INT64_MAX less -1 overflows.
    std::int64_t values[] = {3, -1, INT64_MAX, 0, INT64_MIN, 3, 2147483648LL, -2147483649LL};
    std::qsort(values, sizeof values / sizeof values[0], sizeof values[0], CompareDescending);
    const std::int64_t expected[] = {INT64_MAX, 2147483648LL, 3, 3, 0, -1, -2147483649LL, INT64_MIN};
    for (std::size_t i = 0; i < sizeof values / sizeof values[0]; ++i) EXPECT_EQ(values[i], expected[i]) << i;
    const std::int64_t one = 1, two = 2;
    // A positive result puts the first argument after the second, so the smaller value 1 goes
    // behind 2.
    EXPECT_EQ(CompareDescending(&one, &two), 1);
    EXPECT_EQ(CompareDescending(&two, &one), -1);
    EXPECT_EQ(CompareDescending(&two, &two), 0);
}

// Against the literal definition: whole tables, many seeds, sizes and counts, long lists cut.
TEST(RollEngine, TablesMatchTheDefinition) {
    const std::int32_t sides[] = {1, 2, 6, 7, 100, 999, 32767, 32768, 40000, 0, -6, -999, INT_MIN};
    const std::int32_t counts[] = {0, 1, 5, 31, 32, 33, 64, 127, 128, 129, 999, 5000};
    const std::int32_t modifiers[] = {0, 3, -5, -40000, INT_MAX, INT_MIN};
    ReferenceGenerator pick{77};
    for (int t = 0; t < 400; ++t) {
        Table table{};
        for (int r = 0; r < kRowCount; ++r) {
            const int n = pick.Next();
            // 12, 13 and 6 are the lengths of the three arrays above and must change with them.
            // About four rows in five are ticked, and one in three shows a total.
            table.rows[r] = MakeRow(n % 5 != 0, n % 3 == 0, counts[pick.Next() % 12], sides[pick.Next() % 13],
                                    modifiers[pick.Next() % 6]);
            std::snprintf(table.results[r], sizeof table.results[r], "before %d", r);
        }
        ResultsTexts expected;
        // Unticked rows keep their old text, so the expected table has to start with the same
        // texts as the rolled one.
        std::memcpy(expected, table.results, sizeof expected);
        const std::uint32_t seed = static_cast<std::uint32_t>(pick.Next()) * 65599u + static_cast<std::uint32_t>(t);
        ReferenceRollAllRows(seed, table.rows, expected);
        RollAllRowsWithSeed(seed, table.rows, table.results);
        for (int r = 0; r < kRowCount; ++r) {
            ASSERT_STREQ(table.results[r], expected[r])
                << "table " << t << " seed " << seed << " row " << r << ": " << table.rows[r].count << " d "
                << table.rows[r].sides << " + " << table.rows[r].modifier << (table.rows[r].addTogether ? " total" : " each");
        }
        // The rows used one stream: the next draw is the one after the last row's dice.
        ReferenceGenerator after{seed};
        // Replays the dice of the ticked rows just to move this generator; the texts are thrown
        // away.
        for (int r = 0; r < kRowCount; ++r) {
            if (table.rows[r].rollEnabled) ReferenceRowText(after, table.rows[r]);
        }
        ASSERT_EQ(NextRandom(), after.Next()) << "table " << t;
    }
}

TEST(RollEngine, LongListsAreCutAfterTheLastWholeValue) {
    struct Cut {
        RowSetting row;
        std::size_t length;  // the cut text's length, the same for every seed
    };
    const Cut cuts[] = {
        {MakeRow(true, false, 999, 1, 99), 255},       // 64 values of 3 digits fill it exactly
        {MakeRow(true, false, 999, 1, 999), 254},      // 51 values of 4 digits; a 52nd would need 259
        {MakeRow(true, false, 200, 1, INT_MAX), 252},  // 23 values of 2147483648
        {MakeRow(true, false, 200000, 1, 0), 255},     // 128 ones
        {MakeRow(true, false, 127, 1, 0), 253},        // all 127 fit
    };
    for (const Cut& cut : cuts) {
        for (std::uint32_t seed : {4u, 40u}) {
            Table table = OneRow(cut.row);
            RollAllRowsWithSeed(seed, table.rows, table.results);
            ResultsTexts expected;
            ReferenceRollAllRows(seed, table.rows, expected);
            EXPECT_STREQ(table.results[0], expected[0]);
            // Every die has one side, so each value is 1 plus the modifier and the length does not
            // depend on the seed.
            EXPECT_EQ(std::strlen(table.results[0]), cut.length) << cut.row.count << " d 1 + " << cut.row.modifier;
            const std::string text = table.results[0];
            EXPECT_NE(text.back(), ',');
        }
    }
    // Random lists of every length class, cut wherever the values fall.
    for (std::int32_t sides : {10, 1000, 32768, INT_MIN}) {
        for (std::uint32_t seed = 0; seed < 30; ++seed) {
            // With 300 dice or more even single digits and their commas need 599 characters, so
            // every one of these lists is cut. The modifier -50 turns all values into 1 for 10
            // sides and mixes values of one to three digits for 1000.
            Table table = OneRow(MakeRow(true, false, 300 + static_cast<std::int32_t>(seed), sides, -50));
            RollAllRowsWithSeed(seed, table.rows, table.results);
            ResultsTexts expected;
            ReferenceRollAllRows(seed, table.rows, expected);
            ASSERT_STREQ(table.results[0], expected[0]) << sides << " seed " << seed;
        }
    }
}

TEST(RollEngine, LargeRowsMatchTheDefinitionAndContinueTheStream) {
    Table table{};
    table.rows[0] = MakeRow(true, true, 300000, 6, 0);
    table.rows[1] = MakeRow(true, false, 250000, 32768, -7);
    // A large unticked row between ticked ones: if it drew its million dice, the rows below would
    // no longer match.
    table.rows[2] = MakeRow(false, true, 1000000, 6, 0);
    table.rows[3] = MakeRow(true, false, 200003, 999, 1);
    // The faces add up to about 3.2 billion, more than 31 bits hold, before the modifier takes
    // 2147483648 away. Rounding or wrapping the sum on the way would show in the total.
    table.rows[4] = MakeRow(true, true, 196610, INT_MIN, INT_MIN);
    table.rows[5] = MakeRow(true, false, 70000, 40000, 0);
    for (std::uint32_t seed : {11u, 0xABCDEF01u}) {
        ResultsTexts expected{};
        ReferenceRollAllRows(seed, table.rows, expected);
        RollAllRowsWithSeed(seed, table.rows, table.results);
        for (int r = 0; r < kRowCount; ++r) {
            // Unticked rows have no rolled text to compare.
            if (table.rows[r].rollEnabled) {
                EXPECT_STREQ(table.results[r], expected[r]) << "seed " << seed << " row " << r;
            }
        }
    }
}

TEST(RollEngine, MillisecondsSinceStartFollowsTheClock) {
    const auto start = std::chrono::steady_clock::now();
    const std::uint32_t first = MillisecondsSinceStart();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(200)) {
    }
    const std::uint32_t second = MillisecondsSinceStart();
    // The difference is unsigned, so it stays right even if the counter wraps between the
    // readings. The first reading comes just after start, and the limits leave room for a coarse
    // clock and a busy machine.
    EXPECT_GE(second - first, 150u);
    EXPECT_LE(second - first, 2000u);
}

TEST(RollEngine, RollAllRowsSeedsFromTheMillisecondsSinceStart) {
    // Wait (bounded) until the clock has left 0, so a fixed seed of 0 could not pass.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (MillisecondsSinceStart() < 3) {
        // Ends the test after five seconds if the clock stands still, where the loop would
        // otherwise never finish.
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the millisecond clock does not advance";
    }
    Table table = OneRow(MakeRow(true, false, 40, 1000, 0));
    // The roll reads the clock somewhere between these two readings, so its seed lies in the range
    // from before to after, both included.
    const std::uint32_t before = MillisecondsSinceStart();
    RollAllRows(table.rows, table.results);
    const std::uint32_t after = MillisecondsSinceStart();
    bool found = false;
    // Tries each seed in that range on a fresh table and stops at the first one that gives the
    // same text. Forty dice with 1000 sides make it very unlikely that a wrong seed matches.
    for (std::uint32_t seed = before; seed <= after && !found; ++seed) {
        Table again = OneRow(table.rows[0]);
        RollAllRowsWithSeed(seed, again.rows, again.results);
        found = std::strcmp(again.results[0], table.results[0]) == 0;
    }
    EXPECT_TRUE(found) << "no seed from " << before << " to " << after << " gives " << table.results[0];
    Table zero = OneRow(table.rows[0]);
    RollAllRowsWithSeed(0, zero.rows, zero.results);
    // The range starts at 3 or later, so seed 0 was not tried above; its text must be a different
    // one.
    EXPECT_STRNE(zero.results[0], table.results[0]);
}

}  // namespace
