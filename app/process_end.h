// How the program ends once its window is gone and COM is shut down.
#pragma once

#include <windows.h>

// Ends the process with the exit code, after every other thread of it has stopped.
[[noreturn]] void EndProcess(UINT exitCode);
