// Drawing many dice of one size: the sum of their faces, or the highest faces that a Results
// text can show. A face here is the draw's remainder by the die's divisor (the die's value
// less 1). Every routine advances the state by exactly `count` draws and gives exactly what
// drawing them one by one gives; they differ only in speed. Window-free.
#pragma once

#include <cstdint>

// What a remainder by |sides| needs. Draws are below 32768, so any |sides| of 32768 or more
// leaves the draw as it is and acts as 32768. For a divisor of 2 or more the quotient comes
// from a precomputed reciprocal: draw / divisor == MulHigh(draw, magic) >> shift.
struct FaceDivisor {
    std::uint32_t divisor;  // 1 .. 32768
    std::uint16_t magic;
    std::uint16_t shift;
};

// The high half of a 16-bit product; vector units do it in one instruction.
constexpr std::uint16_t MulHigh(std::uint16_t a, std::uint16_t b) {
    return static_cast<std::uint16_t>((static_cast<std::uint32_t>(a) * b) >> 16);
}

constexpr std::uint16_t QuotientOf(std::uint16_t draw, std::uint16_t magic, std::uint16_t shift) {
    return static_cast<std::uint16_t>(MulHigh(draw, magic) >> shift);
}

FaceDivisor MakeFaceDivisor(std::int32_t sides);  // sides != 0

// A per-die list shows at most 128 values: 128 one-digit values and their commas fill 255
// characters. So only the 128 highest faces of a row can ever be shown.
constexpr int kMaxShownValues = 128;

// The highest faces drawn so far as runs of equal faces, highest first, so that a die equal to
// one already held costs a count and not a shift.
struct TopFaces {
    std::uint16_t face[kMaxShownValues + 1];   // one spare while a new face pushes out the lowest
    std::uint32_t count[kMaxShownValues + 1];
    int runs;
    int held;             // sum of the counts, at most kMaxShownValues
    std::uint32_t admit;  // a face below this can no longer change the list
};

TopFaces EmptyTopFaces();
void AdmitFace(TopFaces& top, std::uint32_t face);  // face >= top.admit
// The held faces one by one, highest first; returns how many (top.held).
int ListTopFaces(const TopFaces& top, std::uint16_t (&faces)[kMaxShownValues]);

// The routines the engine uses: they pick the fastest way for the count and the machine.
std::uint64_t SumFaces(std::uint32_t& state, std::uint32_t count, const FaceDivisor& die);
void CollectTopFaces(std::uint32_t& state, std::uint32_t count, const FaceDivisor& die, TopFaces& top);

// One draw at a time: the way for a few dice, and the one the others fall back on.
std::uint64_t SumFacesOneByOne(std::uint32_t& state, std::uint32_t count, const FaceDivisor& die);
void CollectTopFacesOneByOne(std::uint32_t& state, std::uint32_t count, const FaceDivisor& die, TopFaces& top);

// The faster ways, one per kind of CPU, each exact for every count. The CPU is asked once which
// it can run, and the widest of them serves SumFaces and CollectTopFaces.
enum class KernelPath {
    kChains,  // scalar: a face table and a few 16-bit chains, for a CPU without SSE2 (or not x86)
    kSse2,    // 32 lanes of 16 bits in four SSE2 registers
    kAvx2,    // 32 lanes of 16 bits in two AVX2 registers
};
constexpr int kKernelPathCount = 3;

using SumFacesKernel = std::uint64_t (*)(std::uint32_t& state, std::uint32_t count, const FaceDivisor& die);
using CollectTopFacesKernel = void (*)(std::uint32_t& state, std::uint32_t count, const FaceDivisor& die,
                                       TopFaces& top);
struct FaceKernel {
    SumFacesKernel sum;          // nullptr when this build has no such kernel
    CollectTopFacesKernel collect;
};

const char* KernelPathName(KernelPath path);
// Whether this build has the path and this CPU (and its operating system) can run it.
bool CpuRunsKernelPath(KernelPath path);
FaceKernel KernelFor(KernelPath path);
KernelPath ActiveKernelPath();  // the widest the CPU runs, unless forced
// For the tests and benchmarks: make SumFaces and CollectTopFaces use `path`. Returns false, and
// changes nothing, when the CPU cannot run it.
bool ForceKernelPath(KernelPath path);

std::uint64_t SumFacesChains(std::uint32_t& state, std::uint32_t count, const FaceDivisor& die);
void CollectTopFacesChains(std::uint32_t& state, std::uint32_t count, const FaceDivisor& die, TopFaces& top);

#if defined(__i386__) || defined(__x86_64__) || defined(_M_IX86) || defined(_M_X64)
#define VORNAK_X86_KERNELS 1
// Only these functions use the wider instructions; call them only where CpuRunsKernelPath says so.
std::uint64_t SumFacesSse2(std::uint32_t& state, std::uint32_t count, const FaceDivisor& die);
void CollectTopFacesSse2(std::uint32_t& state, std::uint32_t count, const FaceDivisor& die, TopFaces& top);
std::uint64_t SumFacesAvx2(std::uint32_t& state, std::uint32_t count, const FaceDivisor& die);
void CollectTopFacesAvx2(std::uint32_t& state, std::uint32_t count, const FaceDivisor& die, TopFaces& top);
#else
#define VORNAK_X86_KERNELS 0
#endif
