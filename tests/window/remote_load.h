// A library loaded into a running program by a thread of the test's there, whose start is
// LoadLibraryW: as a hook's or an injected library is loaded into a process.
#pragma once

#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/window/wait.h"

// Loads `library` (a full path, or a name alone, which the process's own search then looks for)
// into `process`; *loaded says whether LoadLibraryW gave a module. Fails when the thread cannot
// be made or does not end within the bound.
[[nodiscard]] ::testing::AssertionResult LoadLibraryInto(HANDLE process, const std::wstring& library, bool* loaded,
                                                         DWORD timeoutMs = kDefaultWaitMs);
