// Files whose whole path has an exact length, beyond what the narrow file calls take.
#pragma once

#include <string>

#include <gtest/gtest.h>

// Makes, in a fresh temporary folder named `name`, folders deep enough for a file whose whole
// path (without the long-form prefix) is exactly `units` UTF-16 units, and writes `bytes` there.
// Gives that path in *path.
[[nodiscard]] ::testing::AssertionResult MakeFileOfPathLength(const char* name, std::size_t units,
                                                              const std::string& bytes, std::wstring* path);
