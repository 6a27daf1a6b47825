// Drives a running vornak.exe from another Win32 process, by the messages a user's clicks and
// keys produce. The one header the window tests include; each job has its own file:
//   wait.h         bounded waits, the posted-work marker
//   process.h      starting and ending vornak.exe
//   find_window.h  its dialogs, popup menus and other top-level windows; none but the main one
//   message_box.h  its message boxes, read and answered, or checked whole as they are answered
//   program_messages.h  the texts of those message boxes
//   controls.h     timed sends; reading, setting and clicking controls; dialog units
//   keyboard.h     posted keys, Tab, and the keyboard focus
//   accessible.h   what a screen reader reads: controls' accessible names and properties
//   clipboard.h    the clipboard's text
//   file_dialog.h  the common file dialogs
//   drop_files.h   files dropped onto the main window
//   file_bytes.h   files written and read whole; little-endian fields of file images
//   dcf_image.h    ".dcf" files as byte images built from the format, and where two differ
//   config_actions.h  Add, Save and Load of the configuration list, dialogs answered; a save or
//                     load checked to succeed; a file dialog checked for the name it offers
//   folders.h      the test program's folder, fresh temporary folders and what they hold
//   linux_files.h  symbolic links and FIFOs made as the system makes them (the Linux side)
//   process_footprint.h  what a process holds: its kernel handles and its memory
//   screenshot.h   pictures of windows as PNG files (png_file.h writes them)
//   wide_text.h    UTF-16 to the ANSI code page and back
// What the main window shows (the rows, the list, its item count) is read and typed by
// window_view.h; the fixture of the tests of the configuration list is list_fixture.h, and the
// record lists several test files use are in record_sets.h.
// One way to fail: every wait returns a ::testing::AssertionResult saying what it waited for
// (check it with EXPECT_TRUE or ASSERT_TRUE), and a wait that finds a window gives it through
// an HWND* (null allowed).
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include "res/resource.h"
#include "res/row_control_ids.h"
#include "tests/window/accessible.h"
#include "tests/window/clipboard.h"
#include "tests/window/config_actions.h"
#include "tests/window/controls.h"
#include "tests/window/dcf_image.h"
#include "tests/window/drop_files.h"
#include "tests/window/end_probe.h"
#include "tests/window/file_bytes.h"
#include "tests/window/file_dialog.h"
#include "tests/window/find_window.h"
#include "tests/window/folders.h"
#include "tests/window/keyboard.h"
#include "tests/window/linux_files.h"
#include "tests/window/message_box.h"
#include "tests/window/process.h"
#include "tests/window/process_footprint.h"
#include "tests/window/program_messages.h"
#include "tests/window/screenshot.h"
#include "tests/window/wait.h"

// One vornak.exe per test, ended in TearDown. SetUp starts it bare; a fixture whose program
// needs a command line or another current folder overrides SetUp and calls Start itself
// (after making the files it names), or calls it from the test body.
class VornakTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts vornak.exe with these options; the result says why when its window does not come.
    [[nodiscard]] ::testing::AssertionResult Start(const StartOptions& options = {});
    HWND Main() const { return process_.mainWindow; }
    HWND Control(int id) const { return GetDlgItem(process_.mainWindow, id); }
    // The "Configuration:" list box, and one control of a dice row (0 is the top row).
    HWND Combo() const { return Control(IDC_CONFIG_COMBO); }
    HWND RowControl(int row, int RowControlIds::*field) const { return Control(kRowControlIds[row].*field); }
    DWORD Pid() const { return process_.info.dwProcessId; }
    VornakProcess process_;
};
