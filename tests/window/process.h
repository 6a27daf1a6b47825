// Starting and ending vornak.exe. Every process started here is in a job that ends it, at the
// latest, when this test program ends.
#pragma once

#include <windows.h>

#include <string>

#include "tests/window/wait.h"

struct VornakProcess {
    PROCESS_INFORMATION info{};
    HWND mainWindow = nullptr;
};

// How vornak.exe is started: what follows its own quoted path on the command line, and the
// folder it starts in.
struct StartOptions {
    std::string arguments;      // e.g. "\"C:\\some folder\\party.dcf\""; empty: none
    std::string currentFolder;  // empty: the test program's folder
    // Used instead of `arguments` when not empty: a command line with characters the ANSI code
    // page lacks, as the shell passes them.
    std::wstring wideArguments;
    // Another program of the test program's folder to start instead, and the caption of its
    // window (a dialog); empty: vornak.exe (or VORNAK_TEST_PROGRAM) and "Vornak".
    std::string program;
    std::string caption;
};

// Starts vornak.exe from the test program's folder (or the program there that the environment
// variable VORNAK_TEST_PROGRAM names) and waits for its main window and its message loop. On failure the process is ended and the result (and *error, when given) says
// why.
[[nodiscard]] ::testing::AssertionResult StartVornak(VornakProcess& process, const StartOptions& options = {},
                                                     std::string* error = nullptr);
// Terminates the process if it still runs, waits for it to end and closes its handles.
void StopVornak(VornakProcess& process);
// Waits for the process to end by itself and gives its exit code.
[[nodiscard]] ::testing::AssertionResult WaitForExit(VornakProcess& process, DWORD* exitCode,
                                                     DWORD timeoutMs = kDefaultWaitMs);
// Fails when a process started here still runs, and ends every such process.
[[nodiscard]] ::testing::AssertionResult NoStartedProcessLeft();
// Ends every process started here at once, without waiting (the watchdog's way out).
void EndEveryStartedProcess();
