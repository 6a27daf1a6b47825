// A library loaded into the running program that tells the test whether the process's end was
// announced to the libraries in it (DLL_PROCESS_DETACH), as the system announces it to a hook's
// library in the process when the process ends by ExitProcess, and not when by TerminateProcess.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include "tests/window/process.h"

struct EndProbe {
    EndProbe() = default;
    EndProbe(const EndProbe&) = delete;
    EndProbe& operator=(const EndProbe&) = delete;
    ~EndProbe();
    HANDLE loaded = nullptr;
    HANDLE ended = nullptr;
};

// Loads the probe (vornak_test_end_probe.dll, beside the test program) into the running program
// by a thread of its own there; the result says why not.
[[nodiscard]] ::testing::AssertionResult LoadEndProbe(const VornakProcess& process, EndProbe& probe);

// Whether the libraries were told of the end; read once the process has ended.
bool LibrariesToldOfEnd(const EndProbe& probe);
