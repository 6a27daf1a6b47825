// Files of kinds that the tests make as the system itself makes them: symbolic links and named
// pipes (FIFOs). Under Wine that takes the Linux side (drive Z: is its root), since Wine's own
// CreateSymbolicLink leaves no link that Linux sees and Win32 has no FIFO.
#pragma once

#include <string>

#include <gtest/gtest.h>

// Whether this test program runs under Wine.
bool RunningUnderWine();
// The Linux path of a Windows one, under Wine; empty elsewhere.
std::string UnixPathOf(const std::string& path);
// Under Wine: runs `script` with the Linux side's sh in `folder` and waits until it has finished
// (Wine gives no handle to wait on a Linux program: the script leaves a mark that is waited for).
// The script's text goes inside double quotes.
[[nodiscard]] ::testing::AssertionResult RunLinuxShell(const std::string& folder, const std::string& script);
// Makes folder + linkName a symbolic link to `target`, a path relative to that folder (under
// Wine also a Linux path); on Windows with CreateSymbolicLink. The target need not exist:
// without it the link dangles.
[[nodiscard]] ::testing::AssertionResult MakeSymbolicLink(const std::string& folder, const std::string& linkName,
                                                          const std::string& target);
// Whether the link at `link` still leads to `target`: bytes written into the target read back
// through it.
[[nodiscard]] ::testing::AssertionResult LinkLeadsTo(const std::string& link, const std::string& target);
