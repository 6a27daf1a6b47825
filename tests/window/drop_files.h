// Files dropped onto the program's window, as the shell drops them.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/window/process.h"

// The bytes of a DROPFILES block naming `paths` (UTF-16, in order), zero-filled to `bytes` when
// that is more than they need.
std::string DropFilesBlock(const std::vector<std::wstring>& paths, std::size_t bytes = 0);

// Writes a DROPFILES block naming `paths` (UTF-16, in order) into vornak.exe's memory and posts
// its address to the main window as WM_DROPFILES. The block is the program's to finish; what the
// drop does is left to the caller. Fails when the block cannot be written or posted.
[[nodiscard]] ::testing::AssertionResult PostDroppedFiles(const VornakProcess& vornak,
                                                          const std::vector<std::wstring>& paths);
