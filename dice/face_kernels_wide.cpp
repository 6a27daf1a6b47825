// kWideLanes lanes, each a draw kWideLanes further on than the lane before it ended, all in
// 16-bit arithmetic on the high word (see high_word_tables.h): plain loops over fixed-size
// arrays that a compiler turns into vector code, with the quotient by a precomputed reciprocal.
#include <cstdint>

#include "dice/face_kernels.h"
#include "dice/generator.h"
#include "dice/high_word_tables.h"

namespace {

// Rounds per partial sum: 2048 rounds of 32 draws below 2^15 stay below 2^32.
constexpr std::uint32_t kRoundsPerSum = 2048;

struct WideLanes {
    std::uint16_t high[kWideLanes];  // lane j: the high word of the state that gives draw k + j
    std::uint32_t position;          // cycle position of the low word that lane 0 holds
};

WideLanes StartLanes(std::uint32_t state) {
    WideLanes lanes{};
    for (int j = 0; j < kWideLanes; ++j) {
        state = Advance(state, LcgStep{kLcgMultiplier, kLcgIncrement});
        if (j == 0) lanes.position = LowCyclePosition(static_cast<std::uint16_t>(state));
        lanes.high[j] = static_cast<std::uint16_t>(state >> 16);
    }
    return lanes;
}

inline std::uint16_t DrawOf(std::uint16_t high) { return static_cast<std::uint16_t>(high & 0x7FFFu); }

inline std::uint16_t NextHigh(std::uint16_t high, std::uint16_t carry) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(high) * kWideLaneMultiplier + carry);
}

}  // namespace

std::uint64_t SumFacesWide(std::uint32_t& state, std::uint32_t count, const FaceDivisor& die) {
    const std::uint32_t rounds = count / kWideLanes;
    if (die.divisor < 2 || rounds == 0) return SumFacesOneByOne(state, count, die);
    const std::uint16_t* wide = WideLaneCarries();
    WideLanes lanes = StartLanes(state);
    const std::uint16_t magic = die.magic;
    const std::uint16_t shift = die.shift;

    std::uint64_t sum = 0;
    for (std::uint32_t left = rounds; left != 0;) {
        const std::uint32_t block = left < kRoundsPerSum ? left : kRoundsPerSum;
        std::uint32_t draws = 0;
        std::uint32_t quotients = 0;
        for (std::uint32_t b = 0; b < block; ++b) {
            const std::uint16_t* carry = wide + lanes.position;
            for (int j = 0; j < kWideLanes; ++j) {
                const std::uint16_t draw = DrawOf(lanes.high[j]);
                draws += draw;
                quotients += QuotientOf(draw, magic, shift);
                lanes.high[j] = NextHigh(lanes.high[j], carry[j]);
            }
            lanes.position = (lanes.position + kWideLanes) % kLowCycleLength;
        }
        // Each draw less divisor times its quotient is its face.
        sum += draws - std::uint64_t{die.divisor} * quotients;
        left -= block;
    }
    const std::uint32_t laned = rounds * kWideLanes;
    state = Advance(state, JumpAhead(laned));
    return sum + SumFacesOneByOne(state, count - laned, die);
}

void CollectTopFacesWide(std::uint32_t& state, std::uint32_t count, const FaceDivisor& die, TopFaces& top) {
    const std::uint32_t rounds = count / kWideLanes;
    if (die.divisor < 2 || rounds == 0) return CollectTopFacesOneByOne(state, count, die, top);
    const std::uint16_t* wide = WideLaneCarries();
    WideLanes lanes = StartLanes(state);
    const std::uint16_t magic = die.magic;
    const std::uint16_t shift = die.shift;
    const std::uint16_t divisor = static_cast<std::uint16_t>(die.divisor);
    const std::uint32_t end = Advance(state, JumpAhead(count));

    // A round's faces are looked at one by one only when the highest of them could enter the
    // list, which soon becomes rare.
    std::uint32_t round = 0;
    for (; round < rounds && top.admit < die.divisor; ++round) {
        const std::uint16_t* carry = wide + lanes.position;
        std::uint16_t faces[kWideLanes];
        std::int16_t highest = 0;  // faces are below 2^15: a signed maximum serves, which SSE2 has
        for (int j = 0; j < kWideLanes; ++j) {
            const std::uint16_t draw = DrawOf(lanes.high[j]);
            const std::uint16_t quotient = QuotientOf(draw, magic, shift);
            faces[j] = static_cast<std::uint16_t>(draw - quotient * divisor);
            const std::int16_t signedFace = static_cast<std::int16_t>(faces[j]);
            highest = signedFace > highest ? signedFace : highest;
            lanes.high[j] = NextHigh(lanes.high[j], carry[j]);
        }
        lanes.position = (lanes.position + kWideLanes) % kLowCycleLength;
        if (static_cast<std::uint32_t>(highest) >= top.admit) {
            for (int j = 0; j < kWideLanes; ++j) {
                if (faces[j] >= top.admit) AdmitFace(top, faces[j]);
            }
        }
    }
    if (round == rounds) {  // not cut short: the last draws one by one
        state = Advance(state, JumpAhead(std::uint64_t{rounds} * kWideLanes));
        CollectTopFacesOneByOne(state, count - rounds * kWideLanes, die, top);
    }
    state = end;
}
