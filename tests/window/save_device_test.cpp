// File > Save Configuration List to a name that is no disk file: a device (COM1, AUX, LPT1, and
// under Wine a Linux file named aux.dcf or com1.dcf, which opens the device) or a named pipe. A
// write there could wait for ever, or replace the pipe with a file; Save refuses each at once
// with its message and changes nothing, neither the files nor the list.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "res/resource.h"
#include "tests/support/config_records.h"
#include "tests/window/harness.h"
#include "tests/window/window_view.h"

namespace {

class SaveDeviceTest : public VornakTest {};

TEST_F(SaveDeviceTest, SaveToADeviceOrAPipeIsRefusedAtOnceAndChangesNothing) {
    const std::string folder = MakeTempFolder("save-device");
    // Under Wine, files named as devices and a pipe, made on the Linux side (any Win32 call on
    // such a name reaches the device). The script that checks them reads them there too.
    Names entries;
    const char* kLinuxFiles = "echo beside > aux.dcf && echo beside > com1.dcf && mkfifo fifo.dcf";
    const char* kLinuxFilesKept = "grep -qx beside aux.dcf && grep -qx beside com1.dcf && test -p fifo.dcf";
    if (RunningUnderWine()) {
        ASSERT_TRUE(RunLinuxShell(folder, kLinuxFiles));
        entries = {"aux.dcf", "com1.dcf", "fifo.dcf"};
    }
    ShowRows(Main(), RowsOf(MakeRecord("Kept", 1)));
    ASSERT_TRUE(AddConfiguration(process_, "Kept"));
    const std::string before = DescribeView(ReadWindowView(Main()));

    const char* const names[] = {"COM1", "AUX", "LPT1", "aux.dcf", "com1.dcf", "fifo.dcf"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(RunFileCommand(process_, IDM_SAVE_LIST, (folder + name).c_str()));
        // A wait on the device would keep the message from coming, and every read of the window
        // after it would wait out its own bound: the test stops here.
        ASSERT_TRUE(ExpectMessageBox(Pid(), Main(), "Notice", kCannotWriteText)) << "the save did not come back at once";
        EXPECT_TRUE(OnlyMainWindowLeft(Pid(), Main()));
        EXPECT_EQ(FolderEntries(folder), entries) << "no file is made or replaced";
        EXPECT_EQ(DescribeView(ReadWindowView(Main())), before) << "the list and rows stay as they were";
    }
    if (RunningUnderWine()) {
        EXPECT_TRUE(RunLinuxShell(folder, kLinuxFilesKept)) << "the files and the pipe are as made";
    }
}

}  // namespace
