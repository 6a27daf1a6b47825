// Linux programs started from the window tests under Wine, for what only the Linux side makes
// (a symbolic link Linux sees, a named pipe).
#pragma once

#include <string>

#include <gtest/gtest.h>

// Whether this program runs under Wine.
bool RunningUnderWine();
// Starts `command` (a Linux program by its Windows path, "Z:\\bin\\ln ...") in `folder`. Wine
// gives no handle to wait on, so the caller waits for what the command makes.
[[nodiscard]] ::testing::AssertionResult StartLinuxCommand(std::string command, const std::string& folder);
