// How fast the program people run rolls, in its live window, against a plain loop of the same
// generator built by the same compiler and run in the same test: one draw and one division per
// die. It prints its figures and asserts only that the rolls completed with a sound total; the
// engine's speed targets are held by the benchmarks.
#include <windows.h>

#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "res/resource.h"
#include "res/row_control_ids.h"
#include "tests/window/harness.h"
#include "tests/window/window_view.h"

namespace {

volatile std::int64_t plainSink;  // keeps the plain loop's result alive

// The classic rand() generator drawn one die at a time: what the program must equal, at the
// plainest speed. `volatile` keeps the compiler from folding the loop away.
std::int64_t PlainTotal(std::uint32_t seed, std::int32_t count, std::int32_t sides) {
    volatile std::uint32_t state = seed;
    std::uint32_t s = state;
    std::int64_t sum = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        s = s * 214013u + 2531011u;
        sum += static_cast<std::int32_t>((s >> 16) & 0x7FFFu) % sides + 1;
    }
    state = s;
    return sum;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class RollSpeedTest : public VornakTest {
protected:
    // Sets row 1 to count d sides, totals only, the other rows off; rolls `rounds` times through
    // the Roll button and returns the fastest roll, from the posted click to the handled work.
    double BestRollSeconds(const std::string& count, const std::string& sides, int rounds, std::string* results) {
        const RowControlIds& row = kRowControlIds[0];
        SetText(Control(row.count), count);
        SetText(Control(row.sides), sides);
        SetText(Control(row.modifier), "0");
        SetChecked(Control(row.addCheck), true);
        SetChecked(Control(row.rollCheck), true);
        for (int r = 1; r < kRows; ++r) SetChecked(Control(kRowControlIds[r].rollCheck), false);
        double best = 1e30;
        for (int i = 0; i < rounds; ++i) {
            SetText(Control(row.results), "");
            EXPECT_TRUE(WaitForPostedWork(Main()));
            const auto start = std::chrono::steady_clock::now();
            PostButtonClick(Main(), IDC_ROLL);
            EXPECT_TRUE(WaitForPostedWork(Main(), 60000)) << "a roll of " << count << " d" << sides;
            const double seconds = SecondsSince(start);
            best = seconds < best ? seconds : best;
        }
        *results = ReadText(Control(row.results));
        return best;
    }
};

TEST_F(RollSpeedTest, PrintsTheLiveWindowsRollAgainstAPlainLoop) {
    struct Case {
        std::int32_t count;
        std::int32_t sides;
    };
    const Case cases[] = {{2147483647, 6}, {100000000, 999}};
    for (const Case& c : cases) {
        std::string results;
        const double app = BestRollSeconds(std::to_string(c.count), std::to_string(c.sides), 3, &results);
        const auto start = std::chrono::steady_clock::now();
        plainSink = PlainTotal(GetTickCount(), c.count, c.sides);
        const double loop = SecondsSince(start);

        // A total of count dice lies between count and count x sides.
        char* end = nullptr;
        const long long total = std::strtoll(results.c_str(), &end, 10);
        EXPECT_TRUE(!results.empty() && *end == '\0' && total >= c.count &&
                    total <= static_cast<long long>(c.count) * c.sides)
            << "the roll of " << c.count << " d" << c.sides << " shows \"" << results << "\"";
        std::printf("live window: %" PRId32 " d%" PRId32 " total in %.1f ms, plain loop %.1f ms: %.1f x\n", c.count,
                    c.sides, app * 1e3, loop * 1e3, loop / app);
    }
}

}  // namespace
