#include "dice/face_kernels.h"

#include <cstring>

#include "dice/generator.h"

namespace {

// Below this many dice the set-up of a faster way costs more than it saves: a vector kernel
// checks its reciprocal against every draw first (about 2 us with AVX2, 4 us with SSE2).
constexpr std::uint32_t kOneByOneLimit = 4096;

}  // namespace

FaceDivisor MakeFaceDivisor(std::int32_t sides) {
    const std::int64_t wide = sides;
    const std::int64_t magnitude = wide < 0 ? -wide : wide;
    FaceDivisor die{};
    die.divisor = static_cast<std::uint32_t>(magnitude < kDrawLimit ? magnitude : kDrawLimit);
    if (die.divisor < 2) return die;
    std::uint32_t log2 = 0;
    while ((2u << log2) <= die.divisor) ++log2;
    if ((die.divisor & (die.divisor - 1)) == 0) {
        die.magic = 1u << 15;  // MulHigh(draw, 2^15) == draw >> 1
        die.shift = static_cast<std::uint16_t>(log2 - 1);
    } else {
        // magic = ceil(2^(16+log2) / divisor) fits 16 bits, and its excess over the exact
        // reciprocal stays below one unit of the quotient for every draw below 2^15.
        const std::uint64_t scaled = std::uint64_t{1} << (16 + log2);
        die.magic = static_cast<std::uint16_t>((scaled + die.divisor - 1) / die.divisor);
        die.shift = static_cast<std::uint16_t>(log2);
    }
    return die;
}

TopFaces EmptyTopFaces() {
    TopFaces top{};
    top.runs = 0;
    top.held = 0;
    top.admit = 0;
    return top;
}

void AdmitFace(TopFaces& top, std::uint32_t face) {
    int low = 0;  // the first run whose face is not above this one
    int high = top.runs;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (top.face[middle] > face) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low < top.runs && top.face[low] == face) {
        ++top.count[low];
    } else {
        const std::size_t moved = static_cast<std::size_t>(top.runs - low);
        std::memmove(top.face + low + 1, top.face + low, moved * sizeof top.face[0]);
        std::memmove(top.count + low + 1, top.count + low, moved * sizeof top.count[0]);
        top.face[low] = static_cast<std::uint16_t>(face);
        top.count[low] = 1;
        ++top.runs;
    }
    if (top.held < kMaxShownValues) {
        ++top.held;
    } else if (--top.count[top.runs - 1] == 0) {  // full: the lowest face held goes
        --top.runs;
    }
    // Once the list is full, a face equal to its lowest changes nothing either.
    if (top.held == kMaxShownValues) top.admit = top.face[top.runs - 1] + 1u;
}

int ListTopFaces(const TopFaces& top, std::uint16_t (&faces)[kMaxShownValues]) {
    int listed = 0;
    for (int run = 0; run < top.runs; ++run) {
        for (std::uint32_t k = 0; k < top.count[run] && listed < kMaxShownValues; ++k) faces[listed++] = top.face[run];
    }
    return listed;
}

std::uint64_t SumFacesOneByOne(std::uint32_t& state, std::uint32_t count, const FaceDivisor& die) {
    if (die.divisor < 2) {  // every face is 0: only the stream moves
        state = Advance(state, JumpAhead(count));
        return 0;
    }
    std::uint64_t sum = 0;
    for (std::uint32_t i = 0; i < count; ++i) sum += static_cast<std::uint32_t>(NextDraw(state)) % die.divisor;
    return sum;
}

void CollectTopFacesOneByOne(std::uint32_t& state, std::uint32_t count, const FaceDivisor& die, TopFaces& top) {
    for (std::uint32_t done = 0; done < count; ++done) {
        if (top.admit >= die.divisor) {  // no face can enter any more: skip the rest of the stream
            state = Advance(state, JumpAhead(count - done));
            return;
        }
        const std::uint32_t face = static_cast<std::uint32_t>(NextDraw(state)) % die.divisor;
        if (face >= top.admit) AdmitFace(top, face);
    }
}

std::uint64_t SumFaces(std::uint32_t& state, std::uint32_t count, const FaceDivisor& die) {
    if (count < kOneByOneLimit) return SumFacesOneByOne(state, count, die);
    return KernelFor(ActiveKernelPath()).sum(state, count, die);
}

void CollectTopFaces(std::uint32_t& state, std::uint32_t count, const FaceDivisor& die, TopFaces& top) {
    if (count < kOneByOneLimit) return CollectTopFacesOneByOne(state, count, die, top);
    KernelFor(ActiveKernelPath()).collect(state, count, die, top);
}
