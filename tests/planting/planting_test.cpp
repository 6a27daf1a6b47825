// No library planted beside vornak.exe or its setup is loaded. Wine's default load order takes
// its builtin library whatever lies beside a program; WINEDLLOVERRIDES="NAME=n,b" makes it look
// for NAME as Windows does: the program's folder first, unless the caller narrowed the search.
// Each run copies a program into a fresh folder, plants a do-nothing library there under one
// name that the program's process loads (names from Wine's loader trace, WINEDEBUG=+loaddll,
// KnownDLLs left out), prefers that name, drives the program and reads from the trace whether the
// planted file was loaded. What is loaded planted for a bare window program with common controls
// 6 (bare_window.exe, the same run) is Wine's own doing, whatever a program does; anything beyond
// that fails. Once vornak.exe's window stands, a load by name in its process must skip its folder.
// The runs go side by side, a few at a time, in one Wine session. The images themselves are
// checked as Windows reads them: ASLR, DEP, the imports, and vornak.exe's load configuration.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "res/resource.h"
#include "tests/planting/pe_image.h"
#include "tests/window/accessible.h"
#include "tests/window/config_actions.h"
#include "tests/window/controls.h"
#include "tests/window/find_window.h"
#include "tests/window/folders.h"
#include "tests/window/process.h"
#include "tests/window/remote_load.h"
#include "tests/window/wait.h"

namespace {

// Windows' KnownDLLs (the registry's list), which it maps from the system folder, never from a
// program's, so planting them proves nothing about the program.
const std::set<std::string> kKnownDlls = {
    "advapi32.dll", "clbcatq.dll",  "combase.dll",  "comdlg32.dll", "coml2.dll",   "difxapi.dll",  "gdi32.dll",
    "gdiplus.dll",  "imagehlp.dll", "imm32.dll",    "kernel32.dll", "msctf.dll",   "msvcrt.dll",   "normaliz.dll",
    "nsi.dll",      "ole32.dll",    "oleaut32.dll", "psapi.dll",    "rpcrt4.dll",  "sechost.dll",  "setupapi.dll",
    "shcore.dll",   "shell32.dll",  "shlwapi.dll",  "user32.dll",   "wldap32.dll", "ws2_32.dll"};
// Mapped with them as what they import (and ntdll in every process); not planted either, but no
// import a program may have of its own.
const std::set<std::string> kMappedWithKnownDlls = {"ntdll.dll",    "kernelbase.dll", "win32u.dll",
                                                    "gdi32full.dll", "ucrtbase.dll",  "msvcp_win.dll"};
// vornak.exe may import these beside the KnownDLLs: common controls 6 come from the side-by-side
// store, as its manifest asks, never from its folder.
const std::set<std::string> kManifestDlls = {"comctl32.dll"};

constexpr DWORD kSetupLimitMs = 20000;

enum class Program { Bare, Vornak, SilentSetup, InteractiveSetup };

const char* ProgramTitle(Program program) {
    switch (program) {
    case Program::Bare: return "bare_window.exe";
    case Program::Vornak: return "vornak.exe";
    case Program::SilentSetup: return "the setup (/S)";
    case Program::InteractiveSetup: return "the setup (interactive)";
    }
    return "?";
}

std::string Lower(std::string text) {
    CharLowerBuffA(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

// One run: a program copied into a folder of its own, maybe with a library planted there.
struct PlantedRun {
    Program program = Program::Bare;
    std::string planted;  // the planted library's name, lower case; empty: none
    std::string folder;   // ends in a backslash
    DWORD pid = 0;                 // its process
    unsigned long long traceStart = 0;  // the length of Wine's trace when it started
    std::string driveError;  // empty when every step of the drive went as it should
    std::set<std::string> loaded;  // every library the trace shows loaded, lower case
    bool plantedLoaded = false;
    bool programFromFolder = false;  // the trace shows the program's own image from its folder
};

std::string SetupPath() { return TestProgramFolder() + "vornak-planting-setup.exe"; }

std::string ProgramFile(Program program) {
    switch (program) {
    case Program::Bare: return TestProgramFolder() + "bare_window.exe";
    case Program::Vornak: return TestProgramFolder() + "vornak.exe";
    default: return SetupPath();
    }
}

// Where Wine's debug channels of this program's children go (wine-exec.sh's VORNAK_WINE_STDERR,
// a Linux path, which drive Z: shows), one line each, after the process and thread IDs (+pid).
std::string TracePath() {
    char path[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA("VORNAK_WINE_STDERR", path, sizeof path);
    if (length == 0 || length >= sizeof path || path[0] != '/') return "";
    std::string windowsPath = std::string("Z:") + path;
    std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
    return windowsPath;
}

unsigned long long TraceLength() {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExA(TracePath().c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The run's lines of Wine's loader trace, written from its start on by its process:
// `0124:0128:trace:loaddll:build_module Loaded L"C:\\some\\folder\\name.dll" at 7B600000: builtin`.
// (A process ID that a later process takes again is only taken once this one has ended.)
void ReadTrace(PlantedRun& run) {
    std::ifstream in(TracePath(), std::ios::binary);
    in.seekg(static_cast<std::streamoff>(run.traceStart));
    std::string line;
    const std::string folder = Lower(run.folder);
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%04lx:", static_cast<unsigned long>(run.pid));
    while (std::getline(in, line)) {
        if (line.compare(0, std::strlen(prefix), prefix) != 0) continue;
        const size_t at = line.find("Loaded L\"");
        if (at == std::string::npos) continue;
        const size_t begin = at + 9;
        const size_t end = line.find('"', begin);
        if (end == std::string::npos) continue;
        std::string path;
        for (size_t i = begin; i < end; ++i) {
            if (line[i] == '\\' && i + 1 < end && line[i + 1] == '\\') ++i;
            path += line[i];
        }
        path = Lower(path);
        const std::string name = path.substr(path.find_last_of('\\') + 1);
        run.loaded.insert(name);
        const bool fromFolder = path.compare(0, folder.size(), folder) == 0;
        if (fromFolder && path.size() > 4 && path.compare(path.size() - 4, 4, ".exe") == 0) run.programFromFolder = true;
        if (!run.planted.empty() && name == run.planted && path.compare(0, folder.size(), folder) == 0) {
            run.plantedLoaded = true;
        }
    }
}

// The process's top-level windows, for a failure message.
std::string WindowsOf(DWORD pid) {
    std::string windows;
    for (HWND window : TopLevelWindows(pid, true)) {
        windows += " " + ClassNameOf(window) + " \"" + CaptionOf(window) + "\"" + (IsWindowVisible(window) ? "" : " (hidden)");
    }
    return windows.empty() ? " none" : windows;
}

// A process started with its own environment and standard error, not through the window
// harness (a silent setup has no window); bounded.
::testing::AssertionResult RunSetup(PlantedRun& run, const std::vector<std::string>& environment, bool silent,
                                    const std::string& installFolder) {
    const std::string setup = run.folder + "setup.exe";
    // /D= comes last and unquoted, as NSIS takes it.
    std::string commandLine = "\"" + setup + "\" " + (silent ? "/S " : "") + "/D=" + installFolder;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    std::string block = EnvironmentWith(environment);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(setup.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, &block[0], run.folder.c_str(),
                        &startup, &process)) {
        return ::testing::AssertionFailure() << "could not start " << setup << " (error " << GetLastError() << ")";
    }
    run.pid = process.dwProcessId;
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    if (!silent) {
        // The setup's window: the directory page, whose button 1 is Install; once the files are in,
        // the same button says Close.
        HWND window = nullptr;
        const DWORD pid = process.dwProcessId;
        auto button = [&] { return window ? GetDlgItem(window, IDOK) : nullptr; };
        if (!WaitUntil([&] { return (window = FindTopLevelWindow(pid, "#32770")) != nullptr && IsWindowVisible(window); },
                       kSetupLimitMs)) {
            result = ::testing::AssertionFailure() << "the setup showed no window (its windows:" << WindowsOf(pid) << ")";
        } else if (!WaitUntil([&] { return button() && IsWindowEnabled(button()); })) {
            result = ::testing::AssertionFailure() << "the setup's Install button was never enabled";
        } else {
            // What a click on the button gives its window.
            auto click = [&] {
                PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(button()));
            };
            click();
            if (!WaitUntil([&] { return button() && IsWindowEnabled(button()) && CaptionOf(button()) == "&Close"; },
                           kSetupLimitMs)) {
                result = ::testing::AssertionFailure() << "the setup did not finish (its button says \""
                                                       << CaptionOf(button()) << "\")";
            } else if (!WaitUntil([&] {
                           // Until the setup takes it: a click as the page turns to Completed can
                           // come before the button answers it.
                           click();
                           return WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0;
                       })) {
                result = ::testing::AssertionFailure() << "the setup did not end on Close";
            }
        }
    }
    if (WaitForSingleObject(process.hProcess, result ? kSetupLimitMs : 0) != WAIT_OBJECT_0) {
        if (result) {
            result = ::testing::AssertionFailure() << "the setup did not end within " << Seconds(kSetupLimitMs)
                                                   << " (its windows:" << WindowsOf(process.dwProcessId) << ")";
        }
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, kDefaultWaitMs);
    }
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (!result) return result;
    if (code != 0) return ::testing::AssertionFailure() << "the setup ended with exit code " << code;
    if (GetFileAttributesA((installFolder + "\\vornak.exe").c_str()) == INVALID_FILE_ATTRIBUTES) {
        return ::testing::AssertionFailure() << "the setup put no vornak.exe in " << installFolder;
    }
    return ::testing::AssertionSuccess();
}

// A library that no system folder holds, planted beside the program: a load of it by name alone
// finds it only when the process still searches its own folder.
constexpr char kProbeLibrary[] = "planting-probe.dll";

// vornak.exe as a user goes through it: its start, the About box, the Load dialog (cancelled)
// and a screen reader's first read of a control's name; and, once its window stands, a load by
// name in its process, which must not find the probe beside it.
::testing::AssertionResult DriveVornak(const StartOptions& options, DWORD* pid) {
    VornakProcess vornak;
    ::testing::AssertionResult started = StartVornak(vornak, options);
    *pid = vornak.info.dwProcessId;
    if (!started) return started << " (start)";
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    bool probeLoaded = false;
    const std::wstring probe(kProbeLibrary, kProbeLibrary + sizeof kProbeLibrary - 1);
    if (auto probed = LoadLibraryInto(vornak.info.hProcess, probe, &probeLoaded); !probed) {
        result = probed << " (a load by name)";
    } else if (probeLoaded) {
        result = ::testing::AssertionFailure() << "a library loaded by name once the window stands came from the "
                                                  "program's folder: the process did not narrow its search";
    }
    HWND about = nullptr;
    PostMenuCommand(vornak.mainWindow, IDM_ABOUT);
    if (auto opened = WaitForDialog(*pid, "About Vornak", &about); !opened) {
        result = opened << " (About)";
    } else {
        PostMessageA(about, WM_COMMAND, IDOK, 0);
        if (auto closed = WaitForDialogGone(*pid, "About Vornak"); !closed) result = closed << " (About)";
    }
    if (result) {
        if (auto loaded = RunFileCommand(vornak, IDM_LOAD_LIST, nullptr); !loaded) result = loaded << " (Load dialog)";
    }
    if (result) {
        std::string name;
        // The harness reads through one reader thread, one read at a time.
        static std::mutex readerLock;
        std::lock_guard<std::mutex> oneRead(readerLock);
        if (auto read = ReadAccessibleName(GetDlgItem(vornak.mainWindow, IDC_ROLL_CHECK_1), &name); !read) {
            result = read << " (screen reader's read)";
        } else if (name != "Row 1 roll") {
            result = ::testing::AssertionFailure() << "a screen reader read \"" << name << "\" for row 1's roll box";
        }
    }
    if (result) {
        PostMessageA(vornak.mainWindow, WM_CLOSE, 0, 0);
        DWORD code = 0;
        if (auto ended = WaitForExit(vornak, &code); !ended) result = ended << " (close)";
    }
    StopVornak(vornak);
    return result;
}

::testing::AssertionResult DriveBare(StartOptions options, DWORD* pid) {
    VornakProcess bare;
    options.caption = "Bare window";
    ::testing::AssertionResult started = StartVornak(bare, options);
    *pid = bare.info.dwProcessId;
    if (!started) return started << " (start)";
    // Drawn whole before it closes, as vornak.exe's window is by the end of its drive: Wine's
    // themes load some of their libraries only when they first draw a control.
    RedrawWindow(bare.mainWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PostMessageA(bare.mainWindow, WM_CLOSE, 0, 0);
    DWORD code = 0;
    ::testing::AssertionResult ended = WaitForExit(bare, &code);
    StopVornak(bare);
    return ended;
}

void Drive(PlantedRun& run) {
    const std::string file = ProgramFile(run.program);
    const std::string copy = run.folder + (run.program == Program::SilentSetup || run.program == Program::InteractiveSetup
                                               ? "setup.exe"
                                               : FileNameOf(file));
    if (!CopyFileA(file.c_str(), copy.c_str(), TRUE)) {
        run.driveError = "could not copy " + file;
        return;
    }
    const std::string planted = TestProgramFolder() + "planted_library.dll";
    if (!run.planted.empty() && !CopyFileA(planted.c_str(), (run.folder + run.planted).c_str(), TRUE)) {
        run.driveError = "could not plant " + run.planted;
        return;
    }
    if (run.program == Program::Vornak && !CopyFileA(planted.c_str(), (run.folder + kProbeLibrary).c_str(), TRUE)) {
        run.driveError = std::string("could not plant ") + kProbeLibrary;
        return;
    }
    std::string overrides = "mscoree,mshtml=;winemenubuilder.exe=d";
    // Wine names a library without its .dll; another extension (.drv) stays.
    if (!run.planted.empty()) {
        const std::string bare = run.planted.size() > 4 && run.planted.compare(run.planted.size() - 4, 4, ".dll") == 0
                                     ? run.planted.substr(0, run.planted.size() - 4)
                                     : run.planted;
        overrides += ";" + bare + "=n,b";
    }
    const std::vector<std::string> environment = {"WINEDLLOVERRIDES=" + overrides, "WINEDEBUG=-all,+pid,+loaddll"};
    StartOptions options;
    options.programPath = copy;
    options.currentFolder = run.folder;
    options.environment = environment;
    run.traceStart = TraceLength();
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    switch (run.program) {
    case Program::Bare: result = DriveBare(options, &run.pid); break;
    case Program::Vornak: result = DriveVornak(options, &run.pid); break;
    case Program::SilentSetup: result = RunSetup(run, environment, true, run.folder + "installed"); break;
    case Program::InteractiveSetup: result = RunSetup(run, environment, false, run.folder + "installed"); break;
    }
    if (!result) run.driveError = result.message();
    ReadTrace(run);
}

// The runs side by side, a few at a time: more Wine processes starting at once than the machine
// has cores would only make each start slower than its bound.
void DriveAll(std::vector<PlantedRun>& runs) {
    const unsigned side = std::max(2u, std::min(12u, std::thread::hardware_concurrency()));
    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < side; ++i) {
        threads.emplace_back([&] {
            for (size_t run = next++; run < runs.size(); run = next++) Drive(runs[run]);
        });
    }
    for (std::thread& thread : threads) thread.join();
}

std::string NamesOf(const std::set<std::string>& names) {
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    return list.empty() ? "none" : list;
}

constexpr Program kPrograms[] = {Program::Bare, Program::Vornak, Program::SilentSetup, Program::InteractiveSetup};

TEST(PlantingTest, NoLibraryPlantedBesideTheProgramOrTheSetupIsLoaded) {
    const auto began = std::chrono::steady_clock::now();
    ASSERT_NE(TracePath(), "") << "VORNAK_WINE_STDERR names no file for Wine's traces (tests/wine/wine-exec.sh)";
    // What earlier runs left in it goes (its writers append, so they go on at its new end).
    HANDLE trace = CreateFileA(TracePath().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (trace != INVALID_HANDLE_VALUE) CloseHandle(trace);
    const std::string scratch = MakeTempFolder("planting");
    int next = 0;
    auto newRun = [&](Program program, const std::string& planted) {
        const std::string folder = scratch + "run" + std::to_string(next++) + "\\";
        CreateDirectoryA(folder.c_str(), nullptr);
        PlantedRun run;
        run.program = program;
        run.planted = planted;
        run.folder = folder;
        return run;
    };

    // What each program's process loads, unplanted.
    std::vector<PlantedRun> plain;
    for (Program program : kPrograms) plain.push_back(newRun(program, ""));
    DriveAll(plain);
    std::set<std::string> names;
    for (const PlantedRun& run : plain) {
        ASSERT_EQ(run.driveError, "") << ProgramTitle(run.program) << ", with nothing planted";
        // The trace is read as it must be: the program's image, from the folder it was copied to.
        ASSERT_TRUE(run.programFromFolder && run.loaded.count("kernel32.dll"))
            << "no loader trace of " << ProgramTitle(run.program) << " from " << run.folder << " in " << TracePath();
        for (const std::string& name : run.loaded) {
            const bool program = name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0;
            if (!program && !kKnownDlls.count(name) && !kMappedWithKnownDlls.count(name)) names.insert(name);
        }
    }
    ASSERT_TRUE(names.count("comctl32.dll")) << "the names loaded: " << NamesOf(names);

    // Each name planted beside each program, one name a run.
    std::vector<PlantedRun> planted;
    for (const std::string& name : names) {
        for (Program program : kPrograms) planted.push_back(newRun(program, name));
    }
    DriveAll(planted);

    std::map<Program, std::set<std::string>> loadedPlanted;
    for (const PlantedRun& run : planted) {
        if (run.plantedLoaded) loadedPlanted[run.program].insert(run.planted);
    }
    const std::set<std::string>& wines = loadedPlanted[Program::Bare];
    for (const PlantedRun& run : planted) {
        if (run.program == Program::Bare) {
            // A bare program that could not go through is no measure of Wine's own loads.
            EXPECT_TRUE(run.plantedLoaded || run.driveError.empty())
                << "bare_window.exe with " << run.planted << " planted: " << run.driveError;
            continue;
        }
        if (run.plantedLoaded) {
            EXPECT_TRUE(wines.count(run.planted))
                << ProgramTitle(run.program) << " loaded the " << run.planted << " planted in its folder ("
                << run.folder << "), which a bare program does not";
        } else {
            // Not loaded, so it went as unplanted: every step must have been taken.
            EXPECT_EQ(run.driveError, "") << ProgramTitle(run.program) << " with " << run.planted << " planted";
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("planting: %zu names planted one at a time, %zu runs in %.1f s\n", names.size(),
                plain.size() + planted.size(), seconds);
    std::printf("planting: names: %s\n", NamesOf(names).c_str());
    for (Program program : kPrograms) {
        std::printf("planting: loaded planted by %s: %s\n", ProgramTitle(program), NamesOf(loadedPlanted[program]).c_str());
    }
}

// --- The images, as Windows reads them.

bool IsAllowedImport(const std::string& name) { return kKnownDlls.count(name) || kManifestDlls.count(name); }

TEST(PlantingTest, VornakImageAsksForTheSystemFolder) {
    PeImage image;
    ASSERT_TRUE(ReadPeImage(TestProgramFolder() + "vornak.exe", &image));
    EXPECT_TRUE(image.dllCharacteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE) << "no ASLR";
    EXPECT_TRUE(image.dllCharacteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT) << "no DEP";
    EXPECT_TRUE(image.hasRelocations) << "ASLR without relocations cannot move the image";
    for (const std::string& name : image.imports) {
        EXPECT_TRUE(IsAllowedImport(name)) << "vornak.exe imports " << name
                                           << ", which is no KnownDLL: Windows looks for it in the program's folder";
    }
    if (image.imports.count("comctl32.dll")) {
        EXPECT_NE(image.manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos)
            << "comctl32 imported without common controls 6 in the manifest";
    }
    ASSERT_TRUE(image.loadConfig.present) << "no load configuration directory";
    // The data directory's size and the record's own agree, 64 as every 32-bit loader takes it.
    EXPECT_EQ(image.loadConfig.directorySize, 64u);
    EXPECT_EQ(image.loadConfig.recordSize, image.loadConfig.directorySize);
    EXPECT_EQ(image.loadConfig.dependentLoadFlags, static_cast<WORD>(LOAD_LIBRARY_SEARCH_SYSTEM32));
    EXPECT_EQ(image.loadConfig.securityCookie, 0u) << "a cookie the loader would write where the program has none";
    EXPECT_TRUE(image.checksumValid) << "the checksum the linker wrote no longer matches";
}

TEST(PlantingTest, SetupImageHasAslrAndDep) {
    PeImage image;
    ASSERT_TRUE(ReadPeImage(SetupPath(), &image));
    EXPECT_TRUE(image.dllCharacteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE) << "no ASLR";
    EXPECT_TRUE(image.dllCharacteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT) << "no DEP";
    for (const std::string& name : image.imports) {
        EXPECT_TRUE(IsAllowedImport(name)) << "the setup imports " << name << ", which is no KnownDLL";
    }
    if (image.imports.count("comctl32.dll")) {
        EXPECT_NE(image.manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos)
            << "the setup imports comctl32 without common controls 6 in its manifest (XPStyle on)";
    }
}

}  // namespace
