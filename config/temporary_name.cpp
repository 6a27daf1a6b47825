#include "config/temporary_name.h"

std::uint32_t TemporaryTag(std::uint32_t seed, int attempt) {
    // Spread the process id over all 32 bits, then step a full-period generator: no value
    // comes back before 2^32 steps, so the attempts never repeat a name.
    std::uint32_t tag = seed * 2654435761u ^ 0x5A3C96E1u;
    for (int i = 0; i < attempt; ++i) tag = tag * 69069u + 1u;
    return tag;
}
