// The six dice rows through the real window: start values, Roll (button and Enter), the shapes
// of the Results texts, the quick pick of die sizes, Copy and the spin controls.
#include <windows.h>
// commctrl.h needs the types of windows.h.
#include <commctrl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "res/resource.h"
#include "res/row_control_ids.h"
#include "tests/support/split_text.h"
#include "tests/window/harness.h"
#include "tests/window/window_view.h"

namespace {

constexpr std::size_t kResultsMaxChars = 255;

// A mouse click into a control, which gives an edit the keyboard focus as a user's click does.
void PostClickInto(HWND control) {
    const LPARAM point = MAKELPARAM(2, 2);
    PostMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, point);
    PostMessageA(control, WM_LBUTTONUP, 0, point);
}

std::string DigitsOf(long long value) { return std::to_string(value); }

// A Results text as a list of numbers: each a run of digits without a leading zero (every
// result is 1 or more), joined by single commas.
::testing::AssertionResult ParseNumberList(const std::string& text, std::vector<long long>* values) {
    values->clear();
    for (const std::string& token : SplitText(text, ',')) {
        if (token.empty() || token.size() > 18 || token[0] == '0' ||
            token.find_first_not_of("0123456789") != std::string::npos) {
            return ::testing::AssertionFailure() << "\"" << token << "\" is not a number of 1 or more in \"" << text
                                                 << "\"";
        }
        values->push_back(std::strtoll(token.c_str(), nullptr, 10));
    }
    return ::testing::AssertionSuccess();
}

// What a row's Results text must look like after a roll.
enum class Expect {
    kExact,     // exactly `exact`
    kTotal,     // one number from low to high
    kDice,      // `values` numbers from low to high, sorted from high to low
    kCutDice,   // fewer than `values` numbers from low to high, sorted, cut at 255 characters
};

struct RowCase {
    const char* count;
    const char* sides;
    const char* modifier;
    bool add;
    Expect expect;
    const char* exact;
    long long low, high;
    int values;
};

RowCase Exact(const char* count, const char* sides, const char* modifier, bool add, const char* text) {
    return {count, sides, modifier, add, Expect::kExact, text, 0, 0, 0};
}
RowCase Total(const char* count, const char* sides, const char* modifier, long long low, long long high) {
    return {count, sides, modifier, true, Expect::kTotal, nullptr, low, high, 1};
}
RowCase Dice(const char* count, const char* sides, const char* modifier, int values, long long low, long long high) {
    return {count, sides, modifier, false, Expect::kDice, nullptr, low, high, values};
}
RowCase CutDice(const char* count, const char* sides, const char* modifier, int rolled, long long low,
                long long high) {
    return {count, sides, modifier, false, Expect::kCutDice, nullptr, low, high, rolled};
}

std::string Describe(const RowCase& c) {
    return std::string("\"") + c.count + "\" d \"" + c.sides + "\" + \"" + c.modifier + "\"" +
           (c.add ? ", Add ticked" : ", Add unticked");
}

::testing::AssertionResult MatchesCase(const RowCase& c, const std::string& text) {
    if (c.expect == Expect::kExact) {
        if (text == c.exact) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "expected \"" << c.exact << "\", got \"" << text << "\"";
    }
    if (text.size() > kResultsMaxChars) {
        return ::testing::AssertionFailure() << "text of " << text.size() << " characters: \"" << text << "\"";
    }
    std::vector<long long> values;
    ::testing::AssertionResult parsed = ParseNumberList(text, &values);
    if (!parsed) return parsed;
    if (c.expect == Expect::kTotal && values.size() != 1) {
        return ::testing::AssertionFailure() << "expected one total, got \"" << text << "\"";
    }
    if (c.expect == Expect::kDice && values.size() != static_cast<std::size_t>(c.values)) {
        return ::testing::AssertionFailure() << "expected " << c.values << " values, got " << values.size()
                                             << ": \"" << text << "\"";
    }
    if (c.expect == Expect::kCutDice) {
        if (values.empty() || values.size() >= static_cast<std::size_t>(c.values)) {
            return ::testing::AssertionFailure() << "expected a list cut short of " << c.values << " values, got "
                                                 << values.size() << ": \"" << text << "\"";
        }
        // The next value is at most the last one shown (high to low), so it would have fitted
        // if the text had room for a comma and the last value's digits.
        const std::size_t room = text.size() + 1 + DigitsOf(values.back()).size();
        if (room <= kResultsMaxChars) {
            return ::testing::AssertionFailure() << "list of " << text.size()
                                                 << " characters stops although another value fits: \"" << text
                                                 << "\"";
        }
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] < c.low || values[i] > c.high) {
            return ::testing::AssertionFailure() << "value " << values[i] << " outside " << c.low << ".." << c.high
                                                 << " in \"" << text << "\"";
        }
        if (i > 0 && values[i] > values[i - 1]) {
            return ::testing::AssertionFailure() << "values not sorted from high to low: \"" << text << "\"";
        }
    }
    return ::testing::AssertionSuccess();
}

// `n` copies of `value` joined by commas.
std::string Repeated(const char* value, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        if (i > 0) text += ',';
        text += value;
    }
    return text;
}

// Kept alive for RowCase::exact, which points into them.
const std::string kOnes128 = Repeated("1", 128);     // 255 characters exactly
const std::string kTens85 = Repeated("10", 85);      // 254; an 86th "10" would need 257
const std::string kHundreds64 = Repeated("100", 64);  // 255 exactly

struct ControlSpin {
    const char* name;
    int RowControlIds::*edit;
    int RowControlIds::*spin;
    int minimum, maximum, start;
};
constexpr ControlSpin kSpins[] = {
    {"Count", &RowControlIds::count, &RowControlIds::countSpin, 1, 999, 1},
    {"Sides", &RowControlIds::sides, &RowControlIds::sidesSpin, 2, 999, 6},
    {"Modifier", &RowControlIds::modifier, &RowControlIds::modifierSpin, -999, 999, 0},
};

class DiceRowsTest : public VornakTest {
protected:
    std::string Results(int row) const { return ReadText(RowControl(row, &RowControlIds::results)); }

    void SetRow(int row, const RowCase& c, bool roll) {
        SetText(RowControl(row, &RowControlIds::count), c.count);
        SetText(RowControl(row, &RowControlIds::sides), c.sides);
        SetText(RowControl(row, &RowControlIds::modifier), c.modifier);
        SetChecked(RowControl(row, &RowControlIds::addCheck), c.add);
        SetChecked(RowControl(row, &RowControlIds::rollCheck), roll);
    }

    // Presses Roll and waits until the program has handled it.
    void Roll(DWORD timeoutMs = kDefaultWaitMs) {
        PostButtonClick(Main(), IDC_ROLL);
        ASSERT_TRUE(WaitForPostedWork(Main(), timeoutMs)) << "after pressing Roll";
    }

    // Sets the rows to `cases` (row 1 first, all ticked), rolls and checks every Results text.
    void RollAndCheck(const std::vector<RowCase>& cases, DWORD timeoutMs = kDefaultWaitMs) {
        for (std::size_t r = 0; r < cases.size(); ++r) SetRow(static_cast<int>(r), cases[r], true);
        ASSERT_NO_FATAL_FAILURE(Roll(timeoutMs));
        for (std::size_t r = 0; r < cases.size(); ++r) {
            EXPECT_TRUE(MatchesCase(cases[r], Results(static_cast<int>(r))))
                << "row " << r + 1 << ": " << Describe(cases[r]);
        }
    }

    HWND OpenSidesPick(int row) {
        PostButtonClick(Main(), kRowControlIds[row].sidesPick);
        HWND popup = nullptr;
        EXPECT_TRUE(WaitForMenuPopup(Pid(), &popup)) << "no quick-pick popup after \"...\" on row " << row + 1;
        return popup;
    }
    ::testing::AssertionResult WaitForPopupGone() const {
        if (WaitForMenuPopupGone(Pid())) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the quick-pick popup stayed open for " << Seconds(kDefaultWaitMs);
    }
    // Opens the popup of `row` and chooses the item at `position` (1 for the top) by keys.
    void PickSides(int row, int position) {
        ASSERT_NE(OpenSidesPick(row), nullptr);
        for (int i = 0; i < position; ++i) PostKey(Main(), VK_DOWN);
        PostKey(Main(), VK_RETURN);
        ASSERT_TRUE(WaitForPopupGone());
    }

    // Posts arrow presses to a spin's buddy edit and waits until they are handled.
    std::string PressArrows(HWND edit, UINT key, int presses) {
        for (int i = 0; i < presses; ++i) PostKey(edit, key);
        EXPECT_TRUE(WaitForPostedWork(Main()));
        return ReadText(edit);
    }
};

// ---------------------------------------------------------------------------------------------

TEST_F(DiceRowsTest, RowsStartAsOneSixSidedDieInRowOneWithSpinsOnTheirEdits) {
    for (int r = 0; r < kRows; ++r) {
        const auto expected = FieldsOf({"", r == 0, true, "1", "6", "0", ""});
        const auto shown = FieldsOf(ReadRowView(Main(), r));
        for (int f = 0; f < kRowFields; ++f) {
            EXPECT_EQ(shown[f].text, expected[f].text) << "row " << r + 1 << " " << shown[f].name << " at start";
        }
        // A spin that wrote its start position into the wrong neighbour would show here.
        EXPECT_EQ(ReadText(RowControl(r, &RowControlIds::sidesPick)), "...") << "row " << r + 1;
        EXPECT_EQ(ReadText(RowControl(r, &RowControlIds::copy)), "Copy") << "row " << r + 1;

        for (const ControlSpin& s : kSpins) {
            const HWND spin = RowControl(r, s.spin);
            const HWND edit = RowControl(r, s.edit);
            ASSERT_NE(spin, nullptr) << "row " << r + 1 << " " << s.name << " spin";
            LRESULT buddy = 0, range = 0, pos = 0;
            ASSERT_TRUE(SendTimed(spin, UDM_GETBUDDY, 0, 0, &buddy));
            ASSERT_TRUE(SendTimed(spin, UDM_GETRANGE, 0, 0, &range));
            ASSERT_TRUE(SendTimed(spin, UDM_GETPOS, 0, 0, &pos));
            EXPECT_EQ(reinterpret_cast<HWND>(buddy), edit) << "row " << r + 1 << " " << s.name << " spin's buddy";
            EXPECT_EQ(static_cast<short>(HIWORD(range)), s.minimum) << "row " << r + 1 << " " << s.name << " minimum";
            EXPECT_EQ(static_cast<short>(LOWORD(range)), s.maximum) << "row " << r + 1 << " " << s.name << " maximum";
            EXPECT_EQ(HIWORD(pos), 0) << "row " << r + 1 << " " << s.name << " spin has no valid position";
            EXPECT_EQ(static_cast<short>(LOWORD(pos)), s.start) << "row " << r + 1 << " " << s.name << " position";
            const LONG style = GetWindowLongA(spin, GWL_STYLE);
            EXPECT_EQ(style & (UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS),
                      UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS)
                << "row " << r + 1 << " " << s.name << " spin style";
        }
    }
}

TEST_F(DiceRowsTest, FreshWindowRollFillsOnlyRowOneWithOneSixSidedDie) {
    const RowCase oneD6 = Total("1", "6", "0", 1, 6);
    // Several presses, each from a fresh seed, give a value outside 1..6 more chances to show.
    for (int press = 1; press <= 5; ++press) {
        ASSERT_NO_FATAL_FAILURE(Roll());
        EXPECT_TRUE(MatchesCase(oneD6, Results(0))) << "row 1 after press " << press;
        for (int r = 1; r < kRows; ++r) EXPECT_EQ(Results(r), "") << "row " << r + 1 << " after press " << press;
    }
}

TEST_F(DiceRowsTest, EnterInAnEditRollsLikeTheRollButton) {
    PostClickInto(RowControl(0, &RowControlIds::count));
    PostKey(RowControl(0, &RowControlIds::count), VK_RETURN);
    ASSERT_TRUE(WaitForPostedWork(Main())) << "after Enter in row 1's Count";
    EXPECT_TRUE(MatchesCase(Total("1", "6", "0", 1, 6), Results(0))) << "Enter in row 1's Count did not roll";

    // A second Enter, in another row's edit, must roll the newly ticked row 4 as well.
    const RowCase fourDice = Dice("4", "6", "0", 4, 1, 6);
    SetRow(3, fourDice, true);
    PostClickInto(RowControl(2, &RowControlIds::label));
    PostKey(RowControl(2, &RowControlIds::label), VK_RETURN);
    ASSERT_TRUE(WaitForPostedWork(Main())) << "after Enter in row 3's Label";
    EXPECT_TRUE(MatchesCase(fourDice, Results(3))) << "Enter in row 3's Label did not roll row 4";
    EXPECT_EQ(Results(2), "") << "row 3 is not ticked";
}

TEST_F(DiceRowsTest, RollWithNoBoxTickedChangesNoResults) {
    const std::vector<RowCase> cases = {Dice("5", "6", "0", 5, 1, 6), Total("3", "6", "2", 5, 20),
                                        Dice("2", "100", "0", 2, 1, 100), Total("1", "20", "0", 1, 20),
                                        Dice("3", "4", "-3", 3, 1, 1), Total("0", "6", "7", 7, 7)};
    ASSERT_NO_FATAL_FAILURE(RollAndCheck(cases));
    for (int r = 0; r < kRows; ++r) SetChecked(RowControl(r, &RowControlIds::rollCheck), false);
    // Settings that would give other texts, had the rows been rolled.
    for (int r = 0; r < kRows; ++r) SetText(RowControl(r, &RowControlIds::count), "0");
    const auto before = ReadRowsView(Main());
    for (int press = 0; press < 3; ++press) ASSERT_NO_FATAL_FAILURE(Roll());
    EXPECT_EQ(RowDifferences(before, ReadRowsView(Main())), "");
}

TEST_F(DiceRowsTest, RolledRowsShowTotalsOrSortedDiceAndUntickedRowsKeepTheirText) {
    // Counts, totals and per-die values, each with its modifier, floored at 1.
    ASSERT_NO_FATAL_FAILURE(RollAndCheck({
        Total("3", "6", "2", 5, 20),
        Dice("4", "6", "0", 4, 1, 6),
        Exact("2", "4", "-3", false, "1,1"),  // a pasted negative modifier
        Exact("0", "6", "5", true, "5"),
        Exact("0", "6", "0", true, "1"),
        Exact("0", "6", "0", false, ""),
    }));
    // One-sided, zero-sided and negative-sided dice.
    ASSERT_NO_FATAL_FAILURE(RollAndCheck({
        Exact("3", "1", "0", true, "3"),
        Exact("3", "1", "2", false, "3,3,3"),
        Exact("3", "0", "2", true, "2"),
        Exact("3", "0", "2", false, "2,2,2"),
        Total("2", "-6", "0", 2, 12),
        Dice("5", "-6", "0", 5, 1, 6),
    }));
    // Numbers as atoi reads them, clamped to 32 bits, and totals beyond 32 bits. The bound is
    // generous because the first row rolls 2147483647 dice.
    ASSERT_NO_FATAL_FAILURE(RollAndCheck(
        {
            Exact("2147483647", "1", "2147483647", true, "4294967294"),
            Exact("99999999999", "1", "99999999999", true, "4294967294"),
            Total("1", "6", "2147483647", 2147483648LL, 2147483653LL),
            Exact("3", "6", "-99999999999", false, "1,1,1"),
            Exact("-5", "6", "3", true, "3"),
            Dice("  3", "6z", "+1", 3, 2, 7),
        },
        60000));
    ASSERT_NO_FATAL_FAILURE(RollAndCheck({
        Exact("-5", "6", "3", false, ""),
        Total("3", "6", "abc", 3, 18),
        Total(" 2 5", "+4x", "-1", 1, 7),
        Dice("4", "6", "-2", 4, 1, 4),
        Total("999", "1000", "0", 999, 999000),
        Dice("1", "6", "2147483647", 1, 2147483648LL, 2147483653LL),
    }));
    // Long per-die lists stop after the last whole value that fits in 255 characters.
    const std::vector<RowCase> longLists = {
        CutDice("999", "1000", "0", 999, 1, 1000),
        Exact("999", "1", "0", false, kOnes128.c_str()),
        Exact("999", "1", "9", false, kTens85.c_str()),
        Exact("999", "1", "99", false, kHundreds64.c_str()),
        CutDice("999", "-1000", "-500", 999, 1, 500),
        CutDice("500", "20", "0", 500, 1, 20),
    };
    ASSERT_NO_FATAL_FAILURE(RollAndCheck(longLists));

    // Untick rows 2, 4 and 6 and give them settings that would roll differently.
    const auto before = ReadRowsView(Main());
    for (int r : {1, 3, 5}) {
        SetChecked(RowControl(r, &RowControlIds::rollCheck), false);
        SetText(RowControl(r, &RowControlIds::count), "2");
        SetText(RowControl(r, &RowControlIds::sides), "2");
    }
    ASSERT_NO_FATAL_FAILURE(Roll());
    for (int r : {1, 3, 5}) {
        EXPECT_EQ(Results(r), before[r].results) << "unticked row " << r + 1 << " lost its Results";
    }
    for (int r : {0, 2, 4}) {
        EXPECT_TRUE(MatchesCase(longLists[r], Results(r))) << "row " << r + 1 << ": " << Describe(longLists[r]);
    }
}

TEST_F(DiceRowsTest, SidesPickOnRowThreeSetsOnlyRowThreesSides) {
    auto expected = ReadRowsView(Main());
    ASSERT_NO_FATAL_FAILURE(PickSides(2, 6));
    EXPECT_TRUE(WaitUntil([&] { return ReadText(RowControl(2, &RowControlIds::sides)) == "20"; }))
        << "row 3's Sides reads \"" << ReadText(RowControl(2, &RowControlIds::sides)) << "\" after picking 20";
    ASSERT_TRUE(WaitForPostedWork(Main()));
    expected[2].sides = "20";
    EXPECT_EQ(RowDifferences(expected, ReadRowsView(Main())), "");

    // The pick has been used up: the same command again, without "...", changes nothing.
    PostMenuCommand(Main(), IDM_SIDES_100);
    ASSERT_TRUE(WaitForPostedWork(Main()));
    EXPECT_EQ(RowDifferences(expected, ReadRowsView(Main())), "") << "a quick-pick command without a target";
}

TEST_F(DiceRowsTest, QuickPickWithoutTargetOrDismissedChangesNothing) {
    SetText(RowControl(1, &RowControlIds::sides), "7");
    const auto before = ReadRowsView(Main());

    // Commands that arrive before any "..." press have no Sides field to fill.
    for (int id = IDM_SIDES_4; id <= IDM_SIDES_100; ++id) PostMenuCommand(Main(), id);
    ASSERT_TRUE(WaitForPostedWork(Main()));
    EXPECT_EQ(RowDifferences(before, ReadRowsView(Main())), "") << "quick-pick commands with no target";

    ASSERT_NE(OpenSidesPick(1), nullptr);
    PostKey(Main(), VK_DOWN);
    PostKey(Main(), VK_ESCAPE);
    ASSERT_TRUE(WaitForPopupGone());
    ASSERT_TRUE(WaitForPostedWork(Main()));
    EXPECT_EQ(RowDifferences(before, ReadRowsView(Main())), "") << "after dismissing the popup of row 2";

    // A dismissed popup leaves row 2 as the target until the next "..." press.
    PostMenuCommand(Main(), IDM_SIDES_12);
    ASSERT_TRUE(WaitForPostedWork(Main()));
    auto expected = before;
    expected[1].sides = "12";
    EXPECT_EQ(RowDifferences(expected, ReadRowsView(Main())), "") << "a quick-pick command after a dismissed popup";
}

TEST_F(DiceRowsTest, SidesPickOffersTheDieSizesInOrder) {
    const char* const sizes[] = {"4", "6", "8", "10", "12", "20", "100"};
    const HWND sides = RowControl(4, &RowControlIds::sides);
    for (int position = 1; position <= 7; ++position) {
        SetText(sides, "3");
        ASSERT_NO_FATAL_FAILURE(PickSides(4, position));
        const char* want = sizes[position - 1];
        EXPECT_TRUE(WaitUntil([&] { return ReadText(sides) == want; }))
            << "item " << position << " gave \"" << ReadText(sides) << "\", expected \"" << want << "\"";
    }
    // The commands of the items map to the same texts.
    for (int id = IDM_SIDES_4; id <= IDM_SIDES_100; ++id) {
        SetText(sides, "3");
        ASSERT_NE(OpenSidesPick(4), nullptr);
        PostKey(Main(), VK_ESCAPE);
        ASSERT_TRUE(WaitForPopupGone());
        PostMenuCommand(Main(), id);
        ASSERT_TRUE(WaitForPostedWork(Main()));
        EXPECT_EQ(ReadText(sides), sizes[id - IDM_SIDES_4]) << "command " << id;
    }
    // One step past the last item comes round to the first: there are exactly seven.
    SetText(sides, "3");
    ASSERT_NO_FATAL_FAILURE(PickSides(4, 8));
    EXPECT_TRUE(WaitUntil([&] { return ReadText(sides) == "4"; }))
        << "eight steps down gave \"" << ReadText(sides) << "\"";
}

TEST_F(DiceRowsTest, CopyPutsExactlyTheResultsTextOnTheClipboard) {
    ASSERT_NO_FATAL_FAILURE(RollAndCheck({Dice("4", "6", "0", 4, 1, 6), Exact("0", "6", "0", false, ""),
                                          CutDice("999", "1000", "0", 999, 1, 1000)}));
    const std::string longText(300, '7');
    SetText(RowControl(3, &RowControlIds::results), longText);

    struct CopyCase {
        int row;
        std::string expected;
    };
    const CopyCase cases[] = {
        {0, Results(0)}, {1, ""}, {2, Results(2)}, {3, longText.substr(0, kResultsMaxChars)}};
    for (const CopyCase& c : cases) {
        SetClipboardText("old clipboard text");
        PostButtonClick(Main(), kRowControlIds[c.row].copy);
        ASSERT_TRUE(WaitForPostedWork(Main())) << "after Copy on row " << c.row + 1;
        bool present = false;
        std::string copied;
        EXPECT_TRUE(WaitUntil([&] {
            copied = ReadClipboardText(&present);
            return present && copied != "old clipboard text";
        })) << "Copy on row " << c.row + 1 << " left the clipboard as it was";
        EXPECT_EQ(copied, c.expected) << "Copy on row " << c.row + 1;
    }
}

TEST_F(DiceRowsTest, CopyLeavesTheClipboardAloneWhileItIsHeld) {
    ASSERT_NO_FATAL_FAILURE(RollAndCheck({Dice("3", "6", "0", 3, 1, 6)}));
    SetClipboardText("held text");

    ASSERT_TRUE(OpenClipboard(nullptr)) << "the test could not open the clipboard";
    PostButtonClick(Main(), IDC_COPY_1);
    const ::testing::AssertionResult handled = WaitForPostedWork(Main());
    CloseClipboard();
    ASSERT_TRUE(handled) << "after Copy on row 1";
    bool present = false;
    EXPECT_EQ(ReadClipboardText(&present), "held text");
    EXPECT_TRUE(present);

    // Once the clipboard is free again, Copy works.
    PostButtonClick(Main(), IDC_COPY_1);
    ASSERT_TRUE(WaitForPostedWork(Main()));
    const std::string results = Results(0);
    EXPECT_TRUE(WaitUntil([&] { return ReadClipboardText() == results; }))
        << "clipboard \"" << ReadClipboardText() << "\", Results \"" << results << "\"";
}

TEST_F(DiceRowsTest, ArrowKeysStepTheSpinsWithinTheirRanges) {
    struct Step {
        int row;
        int RowControlIds::*edit;
        const char* setText;  // typed or pasted first; null to keep the current text
        UINT key;
        int presses;
        const char* expected;
    };
    const Step steps[] = {
        {0, &RowControlIds::modifier, nullptr, VK_DOWN, 1, "-1"},
        {0, &RowControlIds::modifier, nullptr, VK_UP, 2, "1"},
        {0, &RowControlIds::modifier, "-100", VK_DOWN, 1, "-101"},
        {0, &RowControlIds::modifier, "-998", VK_DOWN, 3, "-999"},
        {5, &RowControlIds::modifier, "997", VK_UP, 4, "999"},
        {1, &RowControlIds::sides, nullptr, VK_UP, 1, "7"},
        {1, &RowControlIds::sides, "3", VK_DOWN, 3, "2"},
        {4, &RowControlIds::sides, "998", VK_UP, 2, "999"},
        {2, &RowControlIds::count, nullptr, VK_DOWN, 2, "1"},
        {2, &RowControlIds::count, nullptr, VK_UP, 1, "2"},
        {3, &RowControlIds::count, "997", VK_UP, 3, "999"},
        {3, &RowControlIds::count, nullptr, VK_DOWN, 1, "998"},
    };
    for (const Step& s : steps) {
        const HWND edit = RowControl(s.row, s.edit);
        if (s.setText) SetText(edit, s.setText);
        const std::string before = ReadText(edit);
        EXPECT_EQ(PressArrows(edit, s.key, s.presses), s.expected)
            << "row " << s.row + 1 << ", \"" << before << "\" and " << s.presses
            << (s.key == VK_UP ? " x Up" : " x Down");
    }
}

}  // namespace
