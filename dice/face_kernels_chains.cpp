// Scalar ways for machines without vector registers: a table from the high word to the face
// (no division per die), walked by a few chains of 16-bit high words (see high_word_tables.h)
// that lie a multiple of 65536 draws apart, so that one carry serves them all, and by four
// 32-bit lanes for what is left over. Few live values, so they stay in the registers of an i686.
#include <cstdint>
#include <cstring>
#include <memory>

#include "dice/face_kernels.h"
#include "dice/generator.h"
#include "dice/high_word_tables.h"

namespace {

// Below this many dice, building the face table costs more than dividing.
constexpr std::uint32_t kFaceTableLimit = 32768;
constexpr std::uint32_t kQuadLanes = 4;
constexpr LcgStep kQuadStep = JumpAhead(kQuadLanes);
// Steps per partial sum, so that a 32-bit sum of faces below 2^15 cannot overflow.
constexpr std::uint32_t kChainPiece = 16384;  // per chain
constexpr std::uint32_t kQuadPiece = 16384;   // rounds of four draws

// faces[high word] = (its low 15 bits) mod divisor, for all 65536 high words.
std::unique_ptr<std::uint16_t[]> BuildFaceTable(std::uint32_t divisor) {
    std::unique_ptr<std::uint16_t[]> faces(new std::uint16_t[2 * kDrawLimit]);
    std::uint32_t face = 0;
    for (int draw = 0; draw < kDrawLimit; ++draw) {
        faces[draw] = static_cast<std::uint16_t>(face);
        if (++face == divisor) face = 0;
    }
    std::memcpy(faces.get() + kDrawLimit, faces.get(), kDrawLimit * sizeof(std::uint16_t));
    return faces;
}

// What the walks do with each face: add it up, or offer it to the list of the highest.
struct SumSink {
    static constexpr int kChains = 3;
    std::uint64_t sum;
};

struct TopSink {
    static constexpr int kChains = 2;  // one register more for the list's bar
    TopFaces* top;
    std::uint32_t divisor;
    bool Finished() const { return top->admit >= divisor; }
};

inline void Offer(TopSink& sink, std::uint32_t& admit, std::uint32_t face) {
    if (face >= admit) {
        AdmitFace(*sink.top, face);
        admit = sink.top->admit;
    }
}

struct QuadLanes {
    std::uint32_t s0, s1, s2, s3;
};

QuadLanes StartQuad(std::uint32_t state) {
    QuadLanes lanes{};
    lanes.s0 = Advance(state, JumpAhead(1));
    lanes.s1 = Advance(lanes.s0, JumpAhead(1));
    lanes.s2 = Advance(lanes.s1, JumpAhead(1));
    lanes.s3 = Advance(lanes.s2, JumpAhead(1));
    return lanes;
}

// `count` draws from `state` by four lanes of full states, the last few one by one.
void RunQuad(std::uint32_t state, std::uint32_t count, const std::uint16_t* faces, SumSink& sink) {
    QuadLanes q = StartQuad(state);
    for (std::uint32_t rounds = count / kQuadLanes; rounds != 0;) {
        const std::uint32_t piece = rounds < kQuadPiece ? rounds : kQuadPiece;
        // Lane 0's state after the piece ends the loop, which saves a counter register.
        const std::uint32_t end0 = Advance(q.s0, JumpAhead(std::uint64_t{piece} * kQuadLanes));
        std::uint32_t partial = 0;
        do {
            partial += faces[q.s0 >> 16];
            partial += faces[q.s1 >> 16];
            partial += faces[q.s2 >> 16];
            partial += faces[q.s3 >> 16];
            q.s0 = Advance(q.s0, kQuadStep);
            q.s1 = Advance(q.s1, kQuadStep);
            q.s2 = Advance(q.s2, kQuadStep);
            q.s3 = Advance(q.s3, kQuadStep);
        } while (q.s0 != end0);
        sink.sum += partial;
        rounds -= piece;
    }
    const std::uint32_t laned = count / kQuadLanes * kQuadLanes;
    state = Advance(state, JumpAhead(laned));
    for (std::uint32_t i = laned; i < count; ++i) sink.sum += faces[NextDraw(state)];
}

void RunQuad(std::uint32_t state, std::uint32_t count, const std::uint16_t* faces, TopSink& sink) {
    QuadLanes q = StartQuad(state);
    std::uint32_t admit = sink.top->admit;
    std::uint32_t rounds = count / kQuadLanes;
    while (rounds != 0 && !sink.Finished()) {
        const std::uint32_t piece = rounds < kQuadPiece ? rounds : kQuadPiece;
        const std::uint32_t end0 = Advance(q.s0, JumpAhead(std::uint64_t{piece} * kQuadLanes));
        do {
            Offer(sink, admit, faces[q.s0 >> 16]);
            Offer(sink, admit, faces[q.s1 >> 16]);
            Offer(sink, admit, faces[q.s2 >> 16]);
            Offer(sink, admit, faces[q.s3 >> 16]);
            q.s0 = Advance(q.s0, kQuadStep);
            q.s1 = Advance(q.s1, kQuadStep);
            q.s2 = Advance(q.s2, kQuadStep);
            q.s3 = Advance(q.s3, kQuadStep);
        } while (q.s0 != end0);
        rounds -= piece;
    }
    const std::uint32_t laned = count / kQuadLanes * kQuadLanes;
    state = Advance(state, JumpAhead(laned));
    for (std::uint32_t i = laned; i < count && !sink.Finished(); ++i) Offer(sink, admit, faces[NextDraw(state)]);
}

// The carries for `steps` steps from cycle position `position`, in pieces that neither pass
// the end of the table nor overflow a partial sum: visit(first, stop) for each piece.
template <class Visit>
void WalkCarries(std::uint32_t position, std::uint32_t steps, Visit visit) {
    const std::uint16_t* carries = HighWordCarries();
    while (steps != 0) {
        std::uint32_t piece = kLowCycleLength - position;
        if (piece > kChainPiece) piece = kChainPiece;
        if (piece > steps) piece = steps;
        if (!visit(carries + position, carries + position + piece)) return;
        position = (position + piece) % kLowCycleLength;
        steps -= piece;
    }
}

// SumSink::kChains chains of `length` draws each (a multiple of kLowCycleLength), back to back
// from `state`. Their low words agree at every step, so one carry serves all of them.
void RunChains(std::uint32_t state, std::uint32_t length, const std::uint16_t* faces, SumSink& sink) {
    const LcgStep chainJump = JumpAhead(length);
    const std::uint32_t x1 = Advance(state, chainJump);
    const std::uint32_t x2 = Advance(x1, chainJump);
    std::uint32_t h0 = state >> 16, h1 = x1 >> 16, h2 = x2 >> 16;
    WalkCarries(LowCyclePosition(static_cast<std::uint16_t>(state)), length,
                [&](const std::uint16_t* carry, const std::uint16_t* stop) {
                    std::uint32_t partial = 0;
                    do {
                        const std::uint32_t c = *carry;
                        h0 = h0 * kHighMultiplier + c;
                        h1 = h1 * kHighMultiplier + c;
                        h2 = h2 * kHighMultiplier + c;
                        partial += faces[h0 & 0xFFFFu];
                        partial += faces[h1 & 0xFFFFu];
                        partial += faces[h2 & 0xFFFFu];
                    } while (++carry != stop);
                    sink.sum += partial;
                    return true;
                });
}

void RunChains(std::uint32_t state, std::uint32_t length, const std::uint16_t* faces, TopSink& sink) {
    const std::uint32_t x1 = Advance(state, JumpAhead(length));
    std::uint32_t h0 = state >> 16, h1 = x1 >> 16;
    std::uint32_t admit = sink.top->admit;
    WalkCarries(LowCyclePosition(static_cast<std::uint16_t>(state)), length,
                [&](const std::uint16_t* carry, const std::uint16_t* stop) {
                    do {
                        const std::uint32_t c = *carry;
                        h0 = h0 * kHighMultiplier + c;
                        h1 = h1 * kHighMultiplier + c;
                        Offer(sink, admit, faces[h0 & 0xFFFFu]);
                        Offer(sink, admit, faces[h1 & 0xFFFFu]);
                    } while (++carry != stop);
                    return !sink.Finished();
                });
}

// `count` draws from `state`: the chains take what they can, the quad lanes the rest.
template <class Sink>
void RunTable(std::uint32_t state, std::uint32_t count, const FaceDivisor& die, Sink& sink) {
    const std::unique_ptr<std::uint16_t[]> faces = BuildFaceTable(die.divisor);
    const std::uint32_t length = count / Sink::kChains / kLowCycleLength * kLowCycleLength;
    if (length != 0) {
        RunChains(state, length, faces.get(), sink);
        state = Advance(state, JumpAhead(std::uint64_t{length} * Sink::kChains));
    }
    RunQuad(state, count - length * Sink::kChains, faces.get(), sink);
}

}  // namespace

std::uint64_t SumFacesChains(std::uint32_t& state, std::uint32_t count, const FaceDivisor& die) {
    if (die.divisor < 2 || count < kFaceTableLimit) return SumFacesOneByOne(state, count, die);
    SumSink sink{0};
    RunTable(state, count, die, sink);
    state = Advance(state, JumpAhead(count));
    return sink.sum;
}

void CollectTopFacesChains(std::uint32_t& state, std::uint32_t count, const FaceDivisor& die, TopFaces& top) {
    // Small dice fill the list with their highest face early: often the table is never needed.
    const std::uint32_t first = count < kFaceTableLimit ? count : kFaceTableLimit;
    CollectTopFacesOneByOne(state, first, die, top);
    if (first == count) return;
    const std::uint32_t end = Advance(state, JumpAhead(count - first));
    TopSink sink{&top, die.divisor};
    if (!sink.Finished()) RunTable(state, count - first, die, sink);
    state = end;
}
