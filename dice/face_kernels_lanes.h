// What the vector kernels share: kWideLanes lanes of 16-bit high words (see high_word_tables.h),
// lane j a draw further on than lane j - 1, each moved kWideLanes draws on per round by one
// multiply and one add of a folded carry. A lane's draw is its high word's low 15 bits. Window-free.
#pragma once

#include <cstdint>

#include "dice/face_kernels.h"
#include "dice/high_word_tables.h"

// Compiles one function for a wider vector unit than the rest of the program assumes. MSVC
// compiles the intrinsics of any unit without it.
#if defined(__GNUC__) || defined(__clang__)
#define VORNAK_TARGET(isa) __attribute__((target(isa)))
#define VORNAK_NOINLINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define VORNAK_TARGET(isa)
#define VORNAK_NOINLINE __declspec(noinline)
#else
#define VORNAK_TARGET(isa)
#define VORNAK_NOINLINE
#endif

struct LaneState {
    std::uint16_t high[kWideLanes];  // lane j: the high word of the state after j + 1 draws
    std::uint32_t position;          // cycle position of the low word that lane 0 holds
};

LaneState StartLanes(std::uint32_t state);

// The kernels add up faces in 16-bit lanes, two faces per lane per round, and widen the lanes
// to 32 bits (unsigned: a lane's sum may pass 32767) before they can overflow: this many rounds.
// At least 1, as a face is below 32768.
std::uint32_t RoundsPerWidening(std::uint32_t divisor);
// Widenings added into one set of 32-bit lanes before those are added into the 64-bit sum: each
// adds at most 4 * 65535 to a 32-bit lane.
constexpr std::uint32_t kWideningsPerBlock = 16384;

// A divisor that is a power of two (32768 included) takes the face as a mask of the high word;
// any other needs the reciprocal, which the kernels check against every draw before use.
constexpr bool IsPowerOfTwo(std::uint32_t divisor) { return (divisor & (divisor - 1)) == 0; }

// A scan of rounds for faces that may enter a list: how many rounds it went through, and which
// faces of the last of them may enter.
struct LaneScan {
    std::uint32_t rounds;
    std::uint32_t entering;  // bit j set: faces[j] of the last round may enter (0: none found)
};

// Goes on from `lanes` through at most `rounds` rounds, stops after the first with a face of at
// least `admit` and leaves that round's faces in `faces` (in any order) with the bits of those
// that may enter. It calls nothing, so that its lanes stay in registers.
using ScanRoundsKernel = LaneScan (*)(LaneState& lanes, std::uint32_t rounds, const FaceDivisor& die,
                                      std::uint32_t admit, std::uint16_t (&faces)[kWideLanes]);

// Offers the faces of the rounds that `scan` finds to the list until it can take no more;
// returns how many rounds were done.
std::uint32_t CollectFromScans(LaneState& lanes, std::uint32_t rounds, const FaceDivisor& die, TopFaces& top,
                               ScanRoundsKernel scan);
