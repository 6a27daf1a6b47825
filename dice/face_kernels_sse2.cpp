// The SSE2 kernels: the kWideLanes lanes in four registers of eight 16-bit values. Only these
// functions use SSE2, so the rest of the i686 program runs on a CPU without it.
#include "dice/face_kernels.h"

#if VORNAK_X86_KERNELS

#include <emmintrin.h>

#include <cstdint>

#include "dice/face_kernels_lanes.h"
#include "dice/generator.h"
#include "dice/high_word_tables.h"

#define VORNAK_SSE2 VORNAK_TARGET("sse2")

namespace {

// What turns a register of high words into a register of faces.
struct FaceRule {
    __m128i low15;    // the draw's bits
    __m128i magic;    // draw / divisor == MulHigh(draw, magic) >> shift
    __m128i divisor;
    __m128i mask;     // divisor - 1: the face itself when the divisor is a power of two
    __m128i shift;
};

VORNAK_SSE2 FaceRule MakeFaceRule(const FaceDivisor& die) {
    FaceRule rule;
    // Bit 15 of a high word is state but not part of the draw, so it has to go before the
    // division.
    rule.low15 = _mm_set1_epi16(0x7FFF);
    rule.magic = _mm_set1_epi16(static_cast<short>(die.magic));
    // A divisor of 32768 becomes a negative short with the same 16 bits. It is then used only
    // through the mask, 0x7FFF.
    rule.divisor = _mm_set1_epi16(static_cast<short>(die.divisor));
    rule.mask = _mm_set1_epi16(static_cast<short>(die.divisor - 1));
    // The shift instruction takes one count for all lanes from the low 64 bits of a register, so
    // this is not spread over the lanes like the others.
    rule.shift = _mm_cvtsi32_si128(die.shift);
    return rule;
}

// kMask is fixed at compile time, so the inner loops carry no branch on the kind of divisor. By
// mask, divisor 8 turns high word 0x8005 into face 5, dropping bit 15 along the way. By
// reciprocal, divisor 6 and draw 100 give quotient 16 and face 100 - 96 = 4.
template <bool kMask>
VORNAK_SSE2 inline __m128i FacesOf(__m128i high, const FaceRule& rule) {
    if (kMask) return _mm_and_si128(high, rule.mask);
    const __m128i draw = _mm_and_si128(high, rule.low15);
    const __m128i quotient = _mm_srl_epi16(_mm_mulhi_epu16(draw, rule.magic), rule.shift);
    return _mm_sub_epi16(draw, _mm_mullo_epi16(quotient, rule.divisor));
}

VORNAK_SSE2 inline bool AllZero(__m128i value) {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(value, _mm_setzero_si128())) == 0xFFFF;
}

// Whether the reciprocal leaves every draw a remainder below the divisor, which makes each
// quotient exact: as the magic is below 2^16 and 2^shift above half the divisor, the quotient
// times the divisor stays below twice the draw, so a quotient too high cannot wrap into range.
VORNAK_SSE2 bool ReciprocalExact(const FaceDivisor& die) {
    const FaceRule rule = MakeFaceRule(die);
    __m128i draw = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    const __m128i next = _mm_set1_epi16(8);
    // Saturating subtraction of this leaves 0 for a remainder in range and something above 0
    // otherwise: for divisor 6, remainder 5 gives 0 and 6 gives 1. A quotient too high makes the
    // remainder wrap to a large value, which is caught the same way.
    const __m128i highest = _mm_sub_epi16(rule.divisor, _mm_set1_epi16(1));
    __m128i over = _mm_setzero_si128();
    // 4096 passes of eight draws cover 0 to 32767. Misses gather in one register, so a single test
    // at the end is enough.
    for (int i = 0; i < kDrawLimit / 8; ++i) {
        over = _mm_or_si128(over, _mm_subs_epu16(FacesOf<false>(draw, rule), highest));
        draw = _mm_add_epi16(draw, next);
    }
    return AllZero(over);
}

// Each 32-bit lane: the sum of its two unsigned 16-bit halves.
VORNAK_SSE2 inline __m128i Widened(__m128i sums) {
    // Masking and shifting keep both halves unsigned: 0x0002FFFF becomes 65535 + 2 = 65537, where
    // a signed widening would read the low half as -1.
    return _mm_add_epi32(_mm_and_si128(sums, _mm_set1_epi32(0xFFFF)), _mm_srli_epi32(sums, 16));
}

// The four lanes may each be close to 2^32, so they are added in 64 bits.
VORNAK_SSE2 std::uint64_t LaneTotal(__m128i sums) {
    alignas(16) std::uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sums);
    std::uint64_t total = 0;
    for (std::uint32_t lane : lanes) total += lane;
    return total;
}

// The four registers of lanes.
struct Lanes {
    __m128i high0, high1, high2, high3;
};

// LaneState promises no 16-byte alignment, hence the unaligned loads.
VORNAK_SSE2 inline Lanes LoadLanes(const LaneState& start) {
    const __m128i* high = reinterpret_cast<const __m128i*>(start.high);
    return {_mm_loadu_si128(high), _mm_loadu_si128(high + 1), _mm_loadu_si128(high + 2), _mm_loadu_si128(high + 3)};
}

// Only the low 16 bits of each product are kept, which is all a high word needs modulo 2^16. The
// carries are read from any position, so the loads are unaligned, and near the end of the cycle
// they run into the kWideLanes entries that the table repeats there.
VORNAK_SSE2 inline void NextRound(Lanes& lanes, const std::uint16_t* carries, __m128i step) {
    const __m128i* carry = reinterpret_cast<const __m128i*>(carries);
    lanes.high0 = _mm_add_epi16(_mm_mullo_epi16(lanes.high0, step), _mm_loadu_si128(carry));
    lanes.high1 = _mm_add_epi16(_mm_mullo_epi16(lanes.high1, step), _mm_loadu_si128(carry + 1));
    lanes.high2 = _mm_add_epi16(_mm_mullo_epi16(lanes.high2, step), _mm_loadu_si128(carry + 2));
    lanes.high3 = _mm_add_epi16(_mm_mullo_epi16(lanes.high3, step), _mm_loadu_si128(carry + 3));
}

template <bool kMask>
VORNAK_SSE2 std::uint64_t SumRounds(const LaneState& start, std::uint32_t rounds, const FaceDivisor& die) {
    const FaceRule rule = MakeFaceRule(die);
    const std::uint16_t* wide = WideLaneCarries();
    const __m128i step = _mm_set1_epi16(static_cast<short>(kWideLaneMultiplier));
    Lanes lanes = LoadLanes(start);
    std::uint32_t position = start.position;
    const std::uint32_t perWidening = RoundsPerWidening(die.divisor);
    std::uint64_t sum = 0;
    while (rounds != 0) {
        __m128i sums32 = _mm_setzero_si128();
        // A full block adds at most 16384 * 4 * 65535 = 4294901760 to a 32-bit lane, just below
        // 2^32.
        for (std::uint32_t widenings = 0; rounds != 0 && widenings < kWideningsPerBlock; ++widenings) {
            std::uint32_t left = rounds < perWidening ? rounds : perWidening;
            rounds -= left;
            // Two faces per lane per round in each.
            __m128i sumsA = _mm_setzero_si128();
            // Two sums rather than one: all four registers in one would add four faces per lane
            // per round, twice what RoundsPerWidening allows for.
            __m128i sumsB = _mm_setzero_si128();
            // At least one round is left here, as rounds is not 0 and perWidening is at least 1,
            // so the countdown cannot wrap.
            do {
                const __m128i facesA = _mm_add_epi16(FacesOf<kMask>(lanes.high0, rule), FacesOf<kMask>(lanes.high1, rule));
                const __m128i facesB = _mm_add_epi16(FacesOf<kMask>(lanes.high2, rule), FacesOf<kMask>(lanes.high3, rule));
                sumsA = _mm_add_epi16(sumsA, facesA);
                sumsB = _mm_add_epi16(sumsB, facesB);
                NextRound(lanes, wide + position, step);
                position = (position + kWideLanes) % kLowCycleLength;
            } while (--left != 0);
            sums32 = _mm_add_epi32(sums32, _mm_add_epi32(Widened(sumsA), Widened(sumsB)));
        }
        sum += LaneTotal(sums32);
    }
    return sum;
}

VORNAK_SSE2 inline void StoreLanes(const Lanes& lanes, std::uint16_t* high) {
    __m128i* out = reinterpret_cast<__m128i*>(high);
    _mm_storeu_si128(out, lanes.high0);
    _mm_storeu_si128(out + 1, lanes.high1);
    _mm_storeu_si128(out + 2, lanes.high2);
    _mm_storeu_si128(out + 3, lanes.high3);
}

template <bool kMask>
VORNAK_SSE2 VORNAK_NOINLINE LaneScan ScanRounds(LaneState& state, std::uint32_t rounds, const FaceDivisor& die,
                                                std::uint32_t admit, std::uint16_t (&faces)[kWideLanes]) {
    const FaceRule rule = MakeFaceRule(die);
    const std::uint16_t* wide = WideLaneCarries();
    const __m128i step = _mm_set1_epi16(static_cast<short>(kWideLaneMultiplier));
    Lanes lanes = LoadLanes(state);
    std::uint32_t position = state.position;
    // Faces are below 32768, so a signed comparison with admit - 1 finds those that may enter.
    const __m128i bar = _mm_set1_epi16(static_cast<short>(admit - 1));
    // This stands as the result if no round has a hit.
    LaneScan scan{rounds, 0};
    for (std::uint32_t round = 0; round < rounds;) {
        const __m128i faces0 = FacesOf<kMask>(lanes.high0, rule);
        const __m128i faces1 = FacesOf<kMask>(lanes.high1, rule);
        const __m128i faces2 = FacesOf<kMask>(lanes.high2, rule);
        const __m128i faces3 = FacesOf<kMask>(lanes.high3, rule);
        // The lanes move on before the hits are tested, so a scan that stops here leaves them at
        // the next round and the following scan does not see these faces again.
        NextRound(lanes, wide + position, step);
        position = (position + kWideLanes) % kLowCycleLength;
        ++round;
        // Packing narrows each 16-bit all-ones or zero result to a byte of the same kind, in lane
        // order, so the byte mask has one bit per face.
        const __m128i enter01 = _mm_packs_epi16(_mm_cmpgt_epi16(faces0, bar), _mm_cmpgt_epi16(faces1, bar));
        const __m128i enter23 = _mm_packs_epi16(_mm_cmpgt_epi16(faces2, bar), _mm_cmpgt_epi16(faces3, bar));
        // One test covers all 32 faces in the common case without a hit; the two halves are told
        // apart only after one.
        const int bits = _mm_movemask_epi8(_mm_or_si128(enter01, enter23));
        if (bits != 0) {
            StoreLanes(Lanes{faces0, faces1, faces2, faces3}, faces);
            const int bits01 = _mm_movemask_epi8(enter01);
            const int bits23 = _mm_movemask_epi8(enter23);
            // A hit in the third value of faces2 sets bit 2 of bits23, so bit 18 here, which
            // matches faces[18] as stored above.
            scan = LaneScan{round, static_cast<std::uint32_t>(bits01) | static_cast<std::uint32_t>(bits23) << 16};
            break;
        }
    }
    // Written back on both ways out of the loop, since CollectFromScans passes the same lanes to
    // the next scan.
    StoreLanes(lanes, state.high);
    state.position = position;
    return scan;
}

}  // namespace

std::uint64_t SumFacesSse2(std::uint32_t& state, std::uint32_t count, const FaceDivisor& die) {
    const std::uint32_t rounds = count / kWideLanes;
    // A divisor of 1 would make RoundsPerWidening divide by zero, and fewer draws than lanes do
    // not fill a round.
    if (die.divisor < 2 || rounds == 0) return SumFacesOneByOne(state, count, die);
    const bool mask = IsPowerOfTwo(die.divisor);
    // Checked before the state is touched, so the fallback starts from the same draw.
    if (!mask && !ReciprocalExact(die)) return SumFacesOneByOne(state, count, die);
    const LaneState start = StartLanes(state);
    const std::uint64_t sum = mask ? SumRounds<true>(start, rounds, die) : SumRounds<false>(start, rounds, die);
    const std::uint32_t laned = rounds * kWideLanes;
    // The lanes ran on a copy, so the state has to jump past their draws before the rest are
    // taken. For a count of 100 that is 3 rounds, a jump of 96 and 4 draws one by one.
    state = Advance(state, JumpAhead(laned));
    return sum + SumFacesOneByOne(state, count - laned, die);
}

void CollectTopFacesSse2(std::uint32_t& state, std::uint32_t count, const FaceDivisor& die, TopFaces& top) {
    const std::uint32_t rounds = count / kWideLanes;
    if (die.divisor < 2 || rounds == 0 || top.admit >= die.divisor) {
        return CollectTopFacesOneByOne(state, count, die, top);
    }
    const bool mask = IsPowerOfTwo(die.divisor);
    if (!mask && !ReciprocalExact(die)) return CollectTopFacesOneByOne(state, count, die, top);
    // Taken from the starting state, before the tail below can change it. Even when a full list
    // ends the scan early, the generator must end up count draws on, or later rolls would differ.
    const std::uint32_t end = Advance(state, JumpAhead(count));
    LaneState lanes = StartLanes(state);
    const std::uint32_t done = CollectFromScans(lanes, rounds, die, top, mask ? ScanRounds<true> : ScanRounds<false>);
    // A list that fills up in the very last round also comes here, with the bar already at the
    // divisor.
    if (done == rounds) {  // not cut short: the last draws one by one
        state = Advance(state, JumpAhead(std::uint64_t{rounds} * kWideLanes));
        CollectTopFacesOneByOne(state, count - rounds * kWideLanes, die, top);
    }
    state = end;
}

#endif  // VORNAK_X86_KERNELS
