// The AVX2 kernels: the kWideLanes lanes in two registers of sixteen 16-bit values, so that a
// remainder costs one multiply-high per sixteen dice. Only these functions use AVX2.
#include "dice/face_kernels.h"

#if VORNAK_X86_KERNELS

#include <immintrin.h>

#include <cstdint>

#include "dice/face_kernels_lanes.h"
#include "dice/generator.h"
#include "dice/high_word_tables.h"

#define VORNAK_AVX2 VORNAK_TARGET("avx2")

namespace {

// What turns a register of high words into a register of faces.
struct FaceRule {
    __m256i low15;    // the draw's bits
    __m256i magic;    // draw / divisor == MulHigh(draw, magic) >> shift
    __m256i divisor;
    __m256i mask;     // divisor - 1: the face itself when the divisor is a power of two
    __m128i shift;
};

VORNAK_AVX2 FaceRule MakeFaceRule(const FaceDivisor& die) {
    FaceRule rule;
    rule.low15 = _mm256_set1_epi16(0x7FFF);
    rule.magic = _mm256_set1_epi16(static_cast<short>(die.magic));
    rule.divisor = _mm256_set1_epi16(static_cast<short>(die.divisor));
    rule.mask = _mm256_set1_epi16(static_cast<short>(die.divisor - 1));
    rule.shift = _mm_cvtsi32_si128(die.shift);
    return rule;
}

template <bool kMask>
VORNAK_AVX2 inline __m256i FacesOf(__m256i high, const FaceRule& rule) {
    if (kMask) return _mm256_and_si256(high, rule.mask);
    const __m256i draw = _mm256_and_si256(high, rule.low15);
    const __m256i quotient = _mm256_srl_epi16(_mm256_mulhi_epu16(draw, rule.magic), rule.shift);
    return _mm256_sub_epi16(draw, _mm256_mullo_epi16(quotient, rule.divisor));
}

// Whether the reciprocal leaves every draw a remainder below the divisor, which makes each
// quotient exact: as the magic is below 2^16 and 2^shift above half the divisor, the quotient
// times the divisor stays below twice the draw, so a quotient too high cannot wrap into range.
VORNAK_AVX2 bool ReciprocalExact(const FaceDivisor& die) {
    const FaceRule rule = MakeFaceRule(die);
    __m256i draw = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m256i next = _mm256_set1_epi16(16);
    const __m256i highest = _mm256_sub_epi16(rule.divisor, _mm256_set1_epi16(1));
    __m256i over = _mm256_setzero_si256();
    for (int i = 0; i < kDrawLimit / 16; ++i) {
        over = _mm256_or_si256(over, _mm256_subs_epu16(FacesOf<false>(draw, rule), highest));
        draw = _mm256_add_epi16(draw, next);
    }
    return _mm256_testz_si256(over, over) != 0;
}

// Each 32-bit lane: the sum of its two unsigned 16-bit halves.
VORNAK_AVX2 inline __m256i Widened(__m256i sums) {
    return _mm256_add_epi32(_mm256_and_si256(sums, _mm256_set1_epi32(0xFFFF)), _mm256_srli_epi32(sums, 16));
}

VORNAK_AVX2 std::uint64_t LaneTotal(__m256i sums) {
    alignas(32) std::uint32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sums);
    std::uint64_t total = 0;
    for (std::uint32_t lane : lanes) total += lane;
    return total;
}

template <bool kMask>
VORNAK_AVX2 std::uint64_t SumRounds(const LaneState& start, std::uint32_t rounds, const FaceDivisor& die) {
    const FaceRule rule = MakeFaceRule(die);
    const std::uint16_t* wide = WideLaneCarries();
    const __m256i step = _mm256_set1_epi16(static_cast<short>(kWideLaneMultiplier));
    __m256i high0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(start.high));
    __m256i high1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(start.high + 16));
    std::uint32_t position = start.position;
    const std::uint32_t perWidening = RoundsPerWidening(die.divisor);
    std::uint64_t sum = 0;
    while (rounds != 0) {
        __m256i sums32 = _mm256_setzero_si256();
        for (std::uint32_t widenings = 0; rounds != 0 && widenings < kWideningsPerBlock; ++widenings) {
            std::uint32_t left = rounds < perWidening ? rounds : perWidening;
            rounds -= left;
            __m256i sums16 = _mm256_setzero_si256();
            do {
                const __m256i* carry = reinterpret_cast<const __m256i*>(wide + position);
                const __m256i faces = _mm256_add_epi16(FacesOf<kMask>(high0, rule), FacesOf<kMask>(high1, rule));
                sums16 = _mm256_add_epi16(sums16, faces);
                high0 = _mm256_add_epi16(_mm256_mullo_epi16(high0, step), _mm256_loadu_si256(carry));
                high1 = _mm256_add_epi16(_mm256_mullo_epi16(high1, step), _mm256_loadu_si256(carry + 1));
                position = (position + kWideLanes) % kLowCycleLength;
            } while (--left != 0);
            sums32 = _mm256_add_epi32(sums32, Widened(sums16));
        }
        sum += LaneTotal(sums32);
    }
    return sum;
}

template <bool kMask>
VORNAK_AVX2 VORNAK_NOINLINE LaneScan ScanRounds(LaneState& lanes, std::uint32_t rounds, const FaceDivisor& die,
                                                std::uint32_t admit, std::uint16_t (&faces)[kWideLanes]) {
    const FaceRule rule = MakeFaceRule(die);
    const std::uint16_t* wide = WideLaneCarries();
    const __m256i step = _mm256_set1_epi16(static_cast<short>(kWideLaneMultiplier));
    __m256i high0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes.high));
    __m256i high1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes.high + 16));
    std::uint32_t position = lanes.position;
    // Faces are below 32768, so a signed comparison with admit - 1 finds those that may enter.
    const __m256i bar = _mm256_set1_epi16(static_cast<short>(admit - 1));
    LaneScan scan{rounds, 0};
    for (std::uint32_t round = 0; round < rounds;) {
        const __m256i faces0 = FacesOf<kMask>(high0, rule);
        const __m256i faces1 = FacesOf<kMask>(high1, rule);
        const __m256i* carry = reinterpret_cast<const __m256i*>(wide + position);
        high0 = _mm256_add_epi16(_mm256_mullo_epi16(high0, step), _mm256_loadu_si256(carry));
        high1 = _mm256_add_epi16(_mm256_mullo_epi16(high1, step), _mm256_loadu_si256(carry + 1));
        position = (position + kWideLanes) % kLowCycleLength;
        ++round;
        const __m256i enter0 = _mm256_cmpgt_epi16(faces0, bar);
        const __m256i enter1 = _mm256_cmpgt_epi16(faces1, bar);
        const __m256i enter = _mm256_or_si256(enter0, enter1);
        if (!_mm256_testz_si256(enter, enter)) {
            // The byte pack works within each half of the register: the faces go in its order.
            const __m256i low = _mm256_permute2x128_si256(faces0, faces1, 0x20);
            const __m256i high = _mm256_permute2x128_si256(faces0, faces1, 0x31);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(faces), low);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(faces + 16), high);
            const int bits = _mm256_movemask_epi8(_mm256_packs_epi16(enter0, enter1));
            scan = LaneScan{round, static_cast<std::uint32_t>(bits)};
            break;
        }
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes.high), high0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes.high + 16), high1);
    lanes.position = position;
    return scan;
}

}  // namespace

std::uint64_t SumFacesAvx2(std::uint32_t& state, std::uint32_t count, const FaceDivisor& die) {
    const std::uint32_t rounds = count / kWideLanes;
    if (die.divisor < 2 || rounds == 0) return SumFacesOneByOne(state, count, die);
    const bool mask = IsPowerOfTwo(die.divisor);
    if (!mask && !ReciprocalExact(die)) return SumFacesOneByOne(state, count, die);
    const LaneState start = StartLanes(state);
    const std::uint64_t sum = mask ? SumRounds<true>(start, rounds, die) : SumRounds<false>(start, rounds, die);
    const std::uint32_t laned = rounds * kWideLanes;
    state = Advance(state, JumpAhead(laned));
    return sum + SumFacesOneByOne(state, count - laned, die);
}

void CollectTopFacesAvx2(std::uint32_t& state, std::uint32_t count, const FaceDivisor& die, TopFaces& top) {
    const std::uint32_t rounds = count / kWideLanes;
    if (die.divisor < 2 || rounds == 0 || top.admit >= die.divisor) {
        return CollectTopFacesOneByOne(state, count, die, top);
    }
    const bool mask = IsPowerOfTwo(die.divisor);
    if (!mask && !ReciprocalExact(die)) return CollectTopFacesOneByOne(state, count, die, top);
    const std::uint32_t end = Advance(state, JumpAhead(count));
    LaneState lanes = StartLanes(state);
    const std::uint32_t done = CollectFromScans(lanes, rounds, die, top, mask ? ScanRounds<true> : ScanRounds<false>);
    if (done == rounds) {  // not cut short: the last draws one by one
        state = Advance(state, JumpAhead(std::uint64_t{rounds} * kWideLanes));
        CollectTopFacesOneByOne(state, count - rounds * kWideLanes, die, top);
    }
    state = end;
}

#endif  // VORNAK_X86_KERNELS
