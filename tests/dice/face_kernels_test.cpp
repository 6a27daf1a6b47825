/*
 * Checks that the fast ways to sum dice and to list their highest faces agree with a plain
 * die-by-die roll. Reference rolls a case once, ExpectWaysMatch runs each Way from the same seed,
 * and ExpectWayMatches compares the sum, the list and the generator state left behind. The
 * scenario functions take the ways as an argument, so the one-by-one kernels and the CPU-specific
 * paths go through the same cases. Faces count from 0 here, one below the number on the die.
 */
#include "dice/face_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dice/generator.h"
#include "tests/dice/roll_reference.h"

namespace {

std::uint32_t QuotientByMagic(std::uint32_t draw, const FaceDivisor& die) {
    return QuotientOf(static_cast<std::uint16_t>(draw), die.magic, die.shift);
}

TEST(FaceDivisor, ReciprocalGivesEveryQuotientExactly) {
    // The estimate never falls as the draw rises, so being right on both sides of every step of
    // the true quotient (and at the last draw) makes it right for every draw.
    for (std::uint32_t divisor = 2; divisor <= 32768; ++divisor) {
        const FaceDivisor die = MakeFaceDivisor(static_cast<std::int32_t>(divisor));
        ASSERT_EQ(die.divisor, divisor);
        // For divisor 7 this checks draws 6 and 7, then 13 and 14, and so on: the last draw of one
        // quotient and the first of the next. For 32768 the loop has no turn, since no draw
        // reaches it, and the two checks after it do the work.
        for (std::uint32_t step = divisor; step < 32768; step += divisor) {
            ASSERT_EQ(QuotientByMagic(step - 1, die), step / divisor - 1) << divisor;
            ASSERT_EQ(QuotientByMagic(step, die), step / divisor) << divisor;
        }
        ASSERT_EQ(QuotientByMagic(32767, die), 32767 / divisor) << divisor;
        ASSERT_EQ(QuotientByMagic(0, die), 0u) << divisor;
    }
}

// Draws are never negative and a remainder takes the sign of the draw, so 6 and -6 sides give the
// same faces. A draw is at most 32767, so dividing by 40000 or by 32768 leaves it unchanged.
// INT_MIN has no positive counterpart in 32 signed bits, which makes it a case of its own.
TEST(FaceDivisor, SignIsIgnoredAndLargeSidesActAs32768) {
    const std::pair<std::int32_t, std::uint32_t> cases[] = {
        {1, 1},         {-1, 1},         {6, 6},          {-6, 6},          {32767, 32767},
        {32768, 32768}, {-32768, 32768}, {40000, 32768},  {INT_MAX, 32768}, {INT_MIN, 32768},
    };
    for (const auto& [sides, divisor] : cases) EXPECT_EQ(MakeFaceDivisor(sides).divisor, divisor) << sides;
}

TEST(TopFaces, KeepsTheHighestFacesInOrder) {
    TopFaces top = EmptyTopFaces();
    std::vector<std::uint32_t> offered;
    ReferenceGenerator generator{42};
    for (int i = 0; i < 5000; ++i) {
        // 5000 offers over 300 faces put about 16 on each face, so the list has to hold repeats.
        const std::uint32_t face = static_cast<std::uint32_t>(generator.Next()) % 300;
        offered.push_back(face);
        // The caller filters by admit, the lowest face that can still change the list, before it
        // calls AdmitFace.
        if (face >= top.admit) AdmitFace(top, face);
    }
    std::sort(offered.begin(), offered.end(), std::greater<std::uint32_t>());
    std::uint16_t faces[kMaxShownValues];
    ASSERT_EQ(ListTopFaces(top, faces), kMaxShownValues);
    for (int i = 0; i < kMaxShownValues; ++i) EXPECT_EQ(faces[i], offered[i]) << i;
    // Once the list is full, another face equal to its lowest one would change nothing, so the
    // threshold stands one above that face.
    EXPECT_EQ(top.admit, offered[kMaxShownValues - 1] + 1);
}

// What each kernel must give: the sum of the faces, the 128 highest faces, the state after.
struct Expected {
    std::uint64_t sum;
    std::vector<std::uint16_t> top;
    std::uint32_t end;
};

// Rolls the dice one at a time and takes each face as ReferenceDie less 1. Sides must not be 0:
// ReferenceDie then returns 0, and the face -1 would index outside the counts.
Expected Reference(std::uint32_t seed, std::uint32_t count, std::int32_t sides) {
    ReferenceGenerator generator{seed};
    Expected expected{0, {}, 0};
    std::vector<std::uint32_t> counts(32768, 0);  // faces are below 32768, so count them
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::int64_t face = ReferenceDie(generator, sides) - 1;
        expected.sum += static_cast<std::uint64_t>(face);
        ++counts[static_cast<std::size_t>(face)];
    }
    // Walking the counts from the highest face down gives the sorted list without storing or
    // sorting the dice, which may number three million. With fewer than kMaxShownValues dice the
    // faces run out first and the list is shorter.
    for (int face = 32767; face >= 0 && expected.top.size() < kMaxShownValues; --face) {
        for (std::uint32_t k = 0; k < counts[face] && expected.top.size() < kMaxShownValues; ++k) {
            expected.top.push_back(static_cast<std::uint16_t>(face));
        }
    }
    expected.end = generator.state;
    return expected;
}

// One way of rolling: a kernel called by name, or the dispatch that the engine calls.
struct Way {
    std::string name;
    SumFacesKernel sum;
    CollectTopFacesKernel collect;
};

// Runs both kernels of one way. A kernel moves the state it is given, so the state is set back to
// the seed before the list is collected; each kernel must leave it where that many single draws
// would.
void ExpectWayMatches(const Way& way, std::uint32_t seed, std::uint32_t count, const FaceDivisor& die,
                      const Expected& expected) {
    const std::string where = way.name + ": seed " + std::to_string(seed) + ", " + std::to_string(count) +
                              " d " + std::to_string(die.divisor);
    std::uint32_t state = seed;
    EXPECT_EQ(way.sum(state, count, die), expected.sum) << where;
    EXPECT_EQ(state, expected.end) << where << " (state after the sum)";

    state = seed;
    TopFaces top = EmptyTopFaces();
    way.collect(state, count, die, top);
    EXPECT_EQ(state, expected.end) << where << " (state after the list)";
    std::uint16_t faces[kMaxShownValues];
    const int listed = ListTopFaces(top, faces);
    EXPECT_EQ(listed, top.held) << where;
    EXPECT_EQ(std::vector<std::uint16_t>(faces, faces + listed), expected.top) << where;
}

void ExpectWaysMatch(const std::vector<Way>& ways, std::uint32_t seed, std::uint32_t count, std::int32_t sides) {
    // The expected result depends only on seed, count and sides, so one reference roll serves all
    // the ways.
    const Expected expected = Reference(seed, count, sides);
    for (const Way& way : ways) ExpectWayMatches(way, seed, count, MakeFaceDivisor(sides), expected);
}

// 40000, -40000 and INT_MIN act as 32768 sides and -6 as 6, so the sign and the cap are covered
// along with the sizes. 0 has to stay out, because Reference cannot count its faces.
const std::int32_t kSides[] = {1, 2, 6, 7, 100, 999, 32767, 32768, 40000, -6, -40000, INT_MIN};
const std::uint32_t kSeeds[] = {1u, 0xC0FFEEu, 0xFFFFFFFFu};

// 128 dice just fill the list, and 129 is the first count where a face must be left out. Zero dice
// must give the sum 0, an empty list and an unmoved state.
void SmallCountsAroundTheLaneWidths(const std::vector<Way>& ways) {
    const std::uint32_t counts[] = {0, 1, 2, 3, 4, 5, 31, 32, 33, 63, 64, 65, 127, 128, 129, 200};
    for (std::int32_t sides : kSides) {
        for (std::uint32_t seed : kSeeds) {
            for (std::uint32_t count : counts) ExpectWaysMatch(ways, seed, count, sides);
        }
    }
}

void ThousandsAroundTheSwitchPoints(const std::vector<Way>& ways) {
    // 65536 + 5 dice run past one full cycle of the generator's low word, which repeats after
    // 65536 draws.
    const std::uint32_t counts[] = {511, 512, 513, 999, 4095, 4096, 4097, 32767, 32768, 32771, 65536 + 5};
    for (std::int32_t sides : kSides) {
        for (std::uint32_t seed : kSeeds) {
            for (std::uint32_t count : counts) ExpectWaysMatch(ways, seed, count, sides);
        }
    }
}

void LargeCountsThatUseEveryChain(const std::vector<Way>& ways) {
    // The scalar chains start at 32768 + 2 * 65536 dice for a list and at 3 * 65536 for a sum;
    // longer chains wrap around the carry table. The lanes' 16-bit sums pass 32767 before they
    // are widened, and near 32767 sides their 32-bit sums are added up in several blocks.
    const std::uint32_t counts[] = {163839, 163840, 163843, 196607, 196608, 196610, 3 * 131072 + 7, 1000003};
    for (std::int32_t sides : {3, 6, 100, 999, 16385, 32767, 40000, INT_MIN}) {
        // Adding the count to the seed gives each count a stream of its own.
        for (std::uint32_t count : counts) ExpectWaysMatch(ways, 0x5EED5EEDu + count, count, sides);
    }
    // Faces average about 16383 here, so the sum is near 49 billion and does not fit in 32 bits.
    ExpectWaysMatch(ways, 77u, 3000017, 32767);
}

// A seed whose draw number `index` (from 0) is 32767, the highest face of any die that large.
std::uint32_t SeedWithHighestDrawAt(std::uint32_t index) {
    // Draw number 0 comes from the state after one step, hence the + 1; the index is widened first
    // so that the addition cannot wrap to 0. A jump maps the 32-bit states one to one onto
    // themselves, so some seed reaches a fitting state and the search ends.
    const LcgStep jump = JumpAhead(std::uint64_t{index} + 1);
    for (std::uint32_t seed = 0;; ++seed) {
        if (DrawFromState(Advance(seed, jump)) == 32767) return seed;
    }
}

void TheFirstAndLastDiceCountToo(const std::vector<Way>& ways) {
    // Lists of dice that far exceed 128 rarely need their first or last die; make them need it.
    const std::uint32_t counts[] = {33, 515, 32769, 32770, 32771, 65539, 196609, 196611, 3 * 196608 + 2};
    for (std::uint32_t count : counts) {
        // With 40000 sides the face is the draw itself, so the chosen die has face 32767 and
        // belongs at the head of the list. A kernel that dropped its last die, or its first in the
        // call below, would lose that entry.
        ExpectWaysMatch(ways, SeedWithHighestDrawAt(count - 1), count, 40000);
        ExpectWaysMatch(ways, SeedWithHighestDrawAt(0), count, 40000);
    }
}

void ManySeedsAtOneSize(const std::vector<Way>& ways) {
    ReferenceGenerator seeds{2024};
    for (int i = 0; i < 40; ++i) {
        // A draw has 15 bits, so one fills bits 17 to 31 and the other bits 0 to 14; bits 15 and
        // 16 stay 0.
        const std::uint32_t seed = (static_cast<std::uint32_t>(seeds.Next()) << 17) ^ static_cast<std::uint32_t>(seeds.Next());
        // The forty counts from 40000 to 40039 leave every possible remainder when divided by 32,
        // so group tails of each length occur.
        ExpectWaysMatch(ways, seed, 40000 + static_cast<std::uint32_t>(i), i % 2 == 0 ? 20 : 32768);
    }
}

const std::vector<Way> kOneByOne = {{"one by one", SumFacesOneByOne, CollectTopFacesOneByOne}};

TEST(FaceKernelsOneByOne, SmallCountsAroundTheLaneWidths) { SmallCountsAroundTheLaneWidths(kOneByOne); }
TEST(FaceKernelsOneByOne, ThousandsAroundTheSwitchPoints) { ThousandsAroundTheSwitchPoints(kOneByOne); }
TEST(FaceKernelsOneByOne, LargeCountsThatUseEveryChain) { LargeCountsThatUseEveryChain(kOneByOne); }
TEST(FaceKernelsOneByOne, TheFirstAndLastDiceCountToo) { TheFirstAndLastDiceCountToo(kOneByOne); }
TEST(FaceKernelsOneByOne, ManySeedsAtOneSize) { ManySeedsAtOneSize(kOneByOne); }

// Each kernel path the CPU runs, called by name and through the dispatch forced onto it.
class FaceKernelPath : public ::testing::TestWithParam<KernelPath> {
protected:
    // A skip or a failed assertion in here keeps the test body from running, so the bodies can
    // rely on ways_ being filled.
    void SetUp() override {
        if (!CpuRunsKernelPath(GetParam())) {
            GTEST_SKIP() << "this CPU (or build) cannot run the " << KernelPathName(GetParam()) << " kernels";
        }
        const FaceKernel kernel = KernelFor(GetParam());
        ASSERT_NE(kernel.sum, nullptr);
        ASSERT_NE(kernel.collect, nullptr);
        // Read before the path is forced, because afterwards the same call returns the forced
        // path.
        chosen_ = ActiveKernelPath();
        ASSERT_TRUE(ForceKernelPath(GetParam()));
        ASSERT_EQ(ActiveKernelPath(), GetParam());
        const std::string name = KernelPathName(GetParam());
        // The second entry goes through SumFaces and CollectTopFaces, which must give the same
        // results once the dispatch is forced to this path.
        ways_ = {{name, kernel.sum, kernel.collect}, {name + " through the dispatch", SumFaces, CollectTopFaces}};
    }
    void TearDown() override { ForceKernelPath(chosen_); }

    std::vector<Way> ways_;
    KernelPath chosen_ = KernelPath::kChains;
};

TEST_P(FaceKernelPath, SmallCountsAroundTheLaneWidths) { SmallCountsAroundTheLaneWidths(ways_); }
TEST_P(FaceKernelPath, ThousandsAroundTheSwitchPoints) { ThousandsAroundTheSwitchPoints(ways_); }
TEST_P(FaceKernelPath, LargeCountsThatUseEveryChain) { LargeCountsThatUseEveryChain(ways_); }
TEST_P(FaceKernelPath, TheFirstAndLastDiceCountToo) { TheFirstAndLastDiceCountToo(ways_); }
TEST_P(FaceKernelPath, ManySeedsAtOneSize) { ManySeedsAtOneSize(ways_); }

TEST_P(FaceKernelPath, AReciprocalThatIsWrongForSomeDrawIsNotUsed) {
    // One less than the right reciprocal of 7 gives 0 for the draw 7: the kernels must notice
    // before they use it, and still give the exact faces.
    FaceDivisor die = MakeFaceDivisor(7);
    // Only the reciprocal is changed. The divisor stays 7, so the exact faces can still be worked
    // out from it.
    die.magic = static_cast<std::uint16_t>(die.magic - 1);
    ASSERT_NE(QuotientOf(7, die.magic, die.shift), 1);
    for (std::uint32_t count : {4097u, 100003u}) {
        const Expected expected = Reference(99u, count, 7);
        for (const Way& way : ways_) ExpectWayMatches(way, 99u, count, die, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, FaceKernelPath,
                         ::testing::Values(KernelPath::kChains, KernelPath::kSse2, KernelPath::kAvx2),
                         [](const ::testing::TestParamInfo<KernelPath>& info) {
                             // The returned text becomes part of the test's name, where GoogleTest
                             // accepts only letters, digits and underscores.
                             switch (info.param) {
                             case KernelPath::kChains: return std::string("Chains");
                             case KernelPath::kSse2: return std::string("Sse2");
                             case KernelPath::kAvx2: return std::string("Avx2");
                             }
                             return std::string("Unknown");
                         });

TEST(FaceKernelDispatch, UsesTheWidestPathTheCpuRuns) {
    // The checks go from narrow to wide, so the last one that succeeds decides. kChains is the
    // starting point because it must run on any CPU.
    KernelPath widest = KernelPath::kChains;
    if (CpuRunsKernelPath(KernelPath::kSse2)) widest = KernelPath::kSse2;
    if (CpuRunsKernelPath(KernelPath::kAvx2)) widest = KernelPath::kAvx2;
    EXPECT_EQ(ActiveKernelPath(), widest) << KernelPathName(ActiveKernelPath());
    EXPECT_TRUE(CpuRunsKernelPath(KernelPath::kChains));
#if VORNAK_X86_KERNELS && (defined(__x86_64__) || defined(_M_X64))
    EXPECT_TRUE(CpuRunsKernelPath(KernelPath::kSse2)) << "every x86-64 CPU has SSE2";
#endif
#if !VORNAK_X86_KERNELS
    EXPECT_FALSE(CpuRunsKernelPath(KernelPath::kSse2));
    // A path left out of the build has to be refused with false.
    EXPECT_FALSE(ForceKernelPath(KernelPath::kAvx2));
#endif
}

}  // namespace
