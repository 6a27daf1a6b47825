/*
 * Holds one process-wide state: seeding overwrites it and a draw advances it, so equal seeds
 * replay equal draws.
 */
#include "dice/generator.h"

#include "dice/roll_engine.h"

namespace {
std::uint32_t generatorState = 1;  // as an unseeded rand()
}

std::uint32_t GeneratorState() { return generatorState; }
void SetGeneratorState(std::uint32_t state) { generatorState = state; }

void SeedGenerator(std::uint32_t seed) { generatorState = seed; }
int NextRandom() { return NextDraw(generatorState); }
