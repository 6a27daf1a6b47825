// Which kernel serves SumFaces and CollectTopFaces: the CPU is asked once, and the widest
// vector unit it has (and its operating system saves) wins. Window-free.
#include "dice/face_kernels.h"

#if VORNAK_X86_KERNELS && defined(_MSC_VER) && !defined(__clang__)
#include <immintrin.h>
#include <intrin.h>
#endif

namespace {

struct CpuUnits {
    bool sse2;
    bool avx2;
};

// Builds without the x86 kernels fall through to the initial values, so both units read as absent
// and the chains are chosen.
CpuUnits AskCpu() {
    CpuUnits units{false, false};
#if VORNAK_X86_KERNELS && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    units.sse2 = __builtin_cpu_supports("sse2") != 0;
    units.avx2 = __builtin_cpu_supports("avx2") != 0;  // also checks that the OS saves the YMM registers
#elif VORNAK_X86_KERNELS && defined(_MSC_VER)
    int info[4];
    __cpuid(info, 0);
    const int highestLeaf = info[0];
    __cpuid(info, 1);
    units.sse2 = (info[3] & (1 << 26)) != 0;
    const bool avx = (info[2] & (1 << 28)) != 0;
    // The test of bit 27 must come first: xgetbv raises an invalid-opcode fault unless the
    // operating system has enabled it.
    const bool osSaves = (info[2] & (1 << 27)) != 0 && (_xgetbv(0) & 0x6) == 0x6;  // XMM and YMM state
    // A CPU asked for a leaf above its highest may answer with another leaf's data, so leaf 7 is
    // read only once it is known to exist.
    if (highestLeaf >= 7 && avx && osSaves) {
        __cpuidex(info, 7, 0);
        units.avx2 = (info[1] & (1 << 5)) != 0;
    }
#endif
    return units;
}

const CpuUnits& Units() {
    // Initialised on the first call, so later calls read the stored answer without running cpuid
    // again.
    static const CpuUnits units = AskCpu();
    return units;
}

KernelPath WidestPath() {
    if (CpuRunsKernelPath(KernelPath::kAvx2)) return KernelPath::kAvx2;
    if (CpuRunsKernelPath(KernelPath::kSse2)) return KernelPath::kSse2;
    return KernelPath::kChains;
}

KernelPath& ChosenPath() {
    // Returned by reference so that ForceKernelPath overwrites the same value that
    // ActiveKernelPath reads. The first call from either sets it to the widest path before
    // anything is assigned.
    static KernelPath path = WidestPath();
    return path;
}

}  // namespace

const char* KernelPathName(KernelPath path) {
    switch (path) {
    case KernelPath::kChains: return "chains";
    case KernelPath::kSse2: return "SSE2";
    case KernelPath::kAvx2: return "AVX2";
    }
    return "?";
}

bool CpuRunsKernelPath(KernelPath path) {
    switch (path) {
    case KernelPath::kChains: return true;
    case KernelPath::kSse2: return Units().sse2;
    case KernelPath::kAvx2: return Units().avx2;
    }
    return false;
}

FaceKernel KernelFor(KernelPath path) {
    switch (path) {
    case KernelPath::kChains: return {SumFacesChains, CollectTopFacesChains};
#if VORNAK_X86_KERNELS
    case KernelPath::kSse2: return {SumFacesSse2, CollectTopFacesSse2};
    case KernelPath::kAvx2: return {SumFacesAvx2, CollectTopFacesAvx2};
#else
    case KernelPath::kSse2:
    case KernelPath::kAvx2: break;
#endif
    }
    // Reached for a vector path in a build without x86 kernels, or for an unknown value. A
    // non-null pair says only that the kernel was compiled in; whether this CPU can run it is for
    // CpuRunsKernelPath to tell.
    return {nullptr, nullptr};
}

KernelPath ActiveKernelPath() { return ChosenPath(); }

bool ForceKernelPath(KernelPath path) {
    // A refused path leaves the earlier choice in force.
    if (!CpuRunsKernelPath(path)) return false;
    ChosenPath() = path;
    return true;
}
