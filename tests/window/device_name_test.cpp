// Names that are no disk file: a device (COM1, AUX, LPT1, NUL), a Linux file whose name Windows
// takes for one (aux.dcf opens the serial port, whose read waits for ever), a named pipe. Load,
// the command line and a drop each refuse them at once with Load's "could not open" notice,
// before reading, and leave the window as it was.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "res/resource.h"
#include "tests/support/config_records.h"
#include "tests/window/harness.h"
#include "tests/window/special_files.h"
#include "tests/window/wide_text.h"
#include "tests/window/window_view.h"

namespace {

constexpr char kRefusedReason[] = "Permission denied";  // as for a folder, the other name that is no file
constexpr char kMissingReason[] = "No such file or directory";

enum class Made { Device, LinuxFile, NamedPipe };

struct DeviceCase {
    const char* name;
    Made made;
    DWORD type;          // what opening the name gives (FILE_TYPE_UNKNOWN: the open fails)
    const char* reason;  // in Load's notice
};

// Measured under Wine 8: AUX is COM1, the serial port; NUL opens and reads nothing; the prefix
// maps no printer port, so LPT1 is not there at all.
const DeviceCase kBareDevices[] = {
    {"COM1", Made::Device, FILE_TYPE_CHAR, kRefusedReason},
    {"AUX", Made::Device, FILE_TYPE_CHAR, kRefusedReason},
    {"LPT1", Made::Device, FILE_TYPE_UNKNOWN, kMissingReason},
    {"NUL", Made::Device, FILE_TYPE_CHAR, kRefusedReason},
};
const DeviceCase kFilesInAFolder[] = {
    {"aux.dcf", Made::LinuxFile, FILE_TYPE_CHAR, kRefusedReason},
    {"com1.dcf", Made::LinuxFile, FILE_TYPE_CHAR, kRefusedReason},
    {"lpt1.dcf", Made::LinuxFile, FILE_TYPE_UNKNOWN, kMissingReason},
    {"nul.dcf", Made::LinuxFile, FILE_TYPE_CHAR, kRefusedReason},
    {"pipe.dcf", Made::NamedPipe, FILE_TYPE_PIPE, kRefusedReason},
};

std::vector<ConfigRecord> PartyRecords() { return {MakeRecord("Zeta", 1), MakeRecord("alpha", 2)}; }

// The path the system makes of `name` against the current folder, as the command line's file
// is made absolute: a device's name becomes "\\.\COM1", whatever folder it is in.
std::string FullPathOf(const std::string& name) {
    char full[MAX_PATH] = {};
    const DWORD chars = GetFullPathNameA(name.c_str(), MAX_PATH, full, nullptr);
    return chars > 0 && chars < MAX_PATH ? std::string(full) : name;
}

class DeviceNameTest : public VornakTest {
protected:
    void SetUp() override {}

    // Makes the case's file in `folder` (a device needs none) and checks that opening it gives
    // what the case says; gives the path that names it.
    std::string Make(const std::string& folder, const DeviceCase& c) const {
        const std::string path = c.made == Made::Device ? std::string(c.name) : folder + c.name;
        if (c.made == Made::LinuxFile) {
            EXPECT_TRUE(MakeFileNamedLikeADevice(path));
        } else if (c.made == Made::NamedPipe) {
            EXPECT_TRUE(MakeNamedPipe(folder, c.name));
        }
        DWORD error = ERROR_SUCCESS;
        const DWORD type = FileTypeOpened(path, &error);
        EXPECT_EQ(type, c.type) << "opening " << path << " (error " << error << "): the case no longer measures what"
                                << " this system has under the name";
        if (c.type == FILE_TYPE_UNKNOWN) {
            EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << path;
        }
        return path;
    }

    // Loads a list of two, so that a refusal can be seen to leave it.
    WindowView StartWithAList(const std::string& folder) {
        EXPECT_TRUE(Start());
        const std::string list = folder + "list.dcf";
        EXPECT_TRUE(WriteFileBytes(list, FileImage(PartyRecords())));
        EXPECT_TRUE(LoadListFrom(process_, list, 2));
        return ReadWindowView(Main());
    }

    void ExpectRefused(const std::string& shown, const DeviceCase& c, const WindowView& before) const {
        EXPECT_TRUE(ExpectMessageBox(Pid(), Main(), "Notice", CannotOpenText(shown, c.reason)));
        EXPECT_TRUE(OnlyMainWindowLeft(Pid(), Main()));
        EXPECT_EQ(DescribeView(ReadWindowView(Main())), DescribeView(before)) << "the refusal changed the window";
    }
};

TEST_F(DeviceNameTest, LoadRefusesEveryNameThatIsNoDiskFileAtOnce) {
    const std::string folder = MakeTempFolder("device-load");
    const WindowView before = StartWithAList(folder);
    ASSERT_FALSE(HasFailure());
    std::vector<DeviceCase> cases(std::begin(kBareDevices), std::end(kBareDevices));
    cases.insert(cases.end(), std::begin(kFilesInAFolder), std::end(kFilesInAFolder));
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Make(folder, c);
        ASSERT_TRUE(RunFileCommand(process_, IDM_LOAD_LIST, path.c_str()));
        // The dialog gives a bare name in its folder, the last list's, with the default ending:
        // COM1.dcf is COM1 still.
        ExpectRefused(c.made == Made::Device ? folder + c.name + ".dcf" : path, c, before);
        if (HasFailure()) return;  // a program that hangs would fail every row after it
    }
}

TEST_F(DeviceNameTest, CommandLineRefusesEveryNameThatIsNoDiskFileAtOnce) {
    const std::string folder = MakeTempFolder("device-command-line");
    ASSERT_TRUE(Start());
    const WindowView bare = ReadWindowView(Main());
    StopVornak(process_);
    std::vector<DeviceCase> cases(std::begin(kBareDevices), std::end(kBareDevices));
    cases.insert(cases.end(), std::begin(kFilesInAFolder), std::end(kFilesInAFolder));
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Make(folder, c);
        StartOptions options;
        options.arguments = "\"" + path + "\"";
        options.currentFolder = folder;
        ASSERT_TRUE(Start(options));
        ExpectRefused(FullPathOf(path), c, bare);
        StopVornak(process_);
        if (HasFailure()) return;  // a program that hangs would fail every row after it
    }
}

TEST_F(DeviceNameTest, DropRefusesEveryFileThatIsNoDiskFileAtOnce) {
    const std::string folder = MakeTempFolder("device-drop");
    const WindowView before = StartWithAList(folder);
    ASSERT_FALSE(HasFailure());
    for (const DeviceCase& c : kFilesInAFolder) {
        SCOPED_TRACE(c.name);
        const std::string path = Make(folder, c);
        ASSERT_TRUE(PostDroppedFiles(process_, {Widen(path)}));
        ExpectRefused(path, c, before);
        if (HasFailure()) return;  // a program that hangs would fail every row after it
    }
}

// The console's names, which a program without a console cannot open, and a pipe whose every
// instance is taken are no disk file either: refused with the same reason as every other device.
TEST_F(DeviceNameTest, ConsoleNamesAndATakenPipeAreRefusedWithTheReasonOfEveryDevice) {
    const std::string folder = MakeTempFolder("device-console");
    ASSERT_TRUE(Start());
    const WindowView bare = ReadWindowView(Main());
    StopVornak(process_);
    // A pipe of one instance, which this program takes itself.
    const std::string pipe = "\\\\.\\pipe\\vornak-taken-" + std::to_string(GetCurrentProcessId());
    HANDLE server = CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE) << "error " << GetLastError();
    HANDLE client = CreateFileA(pipe.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(client, INVALID_HANDLE_VALUE) << "error " << GetLastError();
    for (const std::string& name : {std::string("CON"), std::string("CONIN$"), std::string("CONOUT$"),
                                    std::string("\\\\.\\CON"), pipe}) {
        SCOPED_TRACE(name);
        StartOptions options;
        options.arguments = "\"" + name + "\"";
        options.currentFolder = folder;
        ASSERT_TRUE(Start(options));
        EXPECT_TRUE(ExpectMessageBox(Pid(), Main(), "Notice", CannotOpenText(FullPathOf(name), kRefusedReason)));
        EXPECT_TRUE(OnlyMainWindowLeft(Pid(), Main()));
        EXPECT_EQ(DescribeView(ReadWindowView(Main())), DescribeView(bare)) << "the refusal changed the window";
        StopVornak(process_);
        if (HasFailure()) break;  // a program that hangs would fail every row after it
    }
    CloseHandle(client);
    CloseHandle(server);
}

// Were the device's read waiting, no message would be handled any more, the close neither, and
// the player's unsaved list would be lost with the program.
TEST_F(DeviceNameTest, CloseRightAfterADeviceIsDroppedEndsTheProgram) {
    const std::string folder = MakeTempFolder("device-close");
    ASSERT_TRUE(Start());
    const std::string path = Make(folder, kFilesInAFolder[1]);
    ASSERT_TRUE(PostDroppedFiles(process_, {Widen(path)}));
    ASSERT_TRUE(PostMessageA(Main(), WM_CLOSE, 0, 0));
    DWORD exitCode = 1;
    EXPECT_TRUE(WaitForExit(process_, &exitCode));
    EXPECT_EQ(exitCode, 0u);
}

}  // namespace
