// The names a save tries for its new file beside the target, "~vnk" and eight hex digits of a
// tag: a fixed number of different names, so that files left by others (or another save at the
// same instant) only make it take the next one.
#pragma once

#include <cstdint>

constexpr int kTemporaryAttempts = 16;

// The tag of attempt `attempt` (0 .. kTemporaryAttempts - 1) of a save by the process `seed`
// (its id): each attempt of one seed gets a tag of its own.
std::uint32_t TemporaryTag(std::uint32_t seed, int attempt);
