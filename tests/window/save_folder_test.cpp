// Where a save makes its new file: in the target's own folder and nowhere else, so that a save
// to the root of a drive works (no folder above it), and a save through a link into another file
// system works (a rename cannot cross from one to the other) and leaves nothing beside the link.
// Watches on the folders around the target see every entry made there, also one made and
// removed again.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "res/resource.h"
#include "text/text_field.h"
#include "tests/support/config_records.h"
#include "tests/window/folder_watch.h"
#include "tests/window/harness.h"
#include "tests/window/window_view.h"

namespace {

// A drive letter for `folder` while it lives: under Wine a link in the prefix's dosdevices (its
// DefineDosDevice names no drive the file calls see), on Windows DefineDosDevice, as subst.
struct MappedDrive {
    std::string root;  // "Y:\\"; empty when no letter could be mapped
    std::string dosdevice;
    std::string folder;
    ~MappedDrive() {
        if (root.empty()) return;
        if (RunningUnderWine()) {
            static_cast<void>(RunLinuxShell(folder, "rm -f '" + dosdevice + "'"));
        } else {
            DefineDosDeviceA(DDD_REMOVE_DEFINITION, root.substr(0, 2).c_str(), nullptr);
        }
    }
};

::testing::AssertionResult MapDrive(const std::string& base, const std::string& folder, MappedDrive* drive) {
    const DWORD used = GetLogicalDrives();
    char letter = 'Y';
    while (letter > 'M' && (used & (1u << (letter - 'A')))) --letter;
    if (letter == 'M') return ::testing::AssertionFailure() << "no free drive letter";
    const std::string device = std::string(1, letter) + ":";
    if (RunningUnderWine()) {
        std::string c = UnixPathOf("C:\\");  // ".../dosdevices/c:/"
        const std::size_t cut = c.rfind("/c:");
        if (cut == std::string::npos) return ::testing::AssertionFailure() << "C:\\ is not in a dosdevices folder: " << c;
        drive->dosdevice = c.substr(0, cut + 1) + static_cast<char>(letter - 'A' + 'a') + ":";
        drive->folder = base;
        std::string target = UnixPathOf(folder);
        if (!target.empty() && target.back() == '/') target.pop_back();
        if (auto made = RunLinuxShell(base, "ln -s '" + target + "' '" + drive->dosdevice + "'"); !made) return made;
    } else if (!DefineDosDeviceA(0, device.c_str(), folder.substr(0, folder.size() - 1).c_str())) {
        return ::testing::AssertionFailure() << "cannot map " << device << " (error " << GetLastError() << ")";
    }
    drive->root = device + "\\";
    if (!WaitUntil([&] { return GetFileAttributesA(drive->root.c_str()) != INVALID_FILE_ATTRIBUTES; })) {
        return ::testing::AssertionFailure() << drive->root << " did not appear";
    }
    return ::testing::AssertionSuccess();
}

class SaveFolderTest : public VornakTest {
protected:
    // The list the tests save, added through the window.
    void AddList() const { ASSERT_TRUE(AddRecords(process_, list_)); }

    // Saves to `path` twice (the first may make the file, the second replaces it) while the
    // folders `watched` are watched, and checks that none of them got an entry.
    void SaveWatching(const std::string& path, const std::vector<std::string>& watched) {
        std::vector<FolderWatch> watches(watched.size());
        for (std::size_t i = 0; i < watched.size(); ++i) ASSERT_TRUE(StartFolderWatch(watched[i], &watches[i]));
        const bool saved = SaveListTo(process_, path) && SaveListTo(process_, path);
        for (std::size_t i = 0; i < watched.size(); ++i) {
            std::vector<std::string> made;
            EXPECT_TRUE(NamesMadeInFolder(&watches[i], &made));
            EXPECT_EQ(made, std::vector<std::string>{}) << "the save made entries in " << watched[i];
        }
        ASSERT_TRUE(saved) << "saving to " << path;
    }

    const std::vector<ConfigRecord> list_ = {MakeRecord("Saved second", 2), MakeRecord("Saved first", 1)};
};

TEST_F(SaveFolderTest, SaveToTheRootOfADriveMakesNothingOutsideIt) {
    const std::string base = MakeTempFolder("save-folder-root");
    const std::string folder = base + "drive\\";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    MappedDrive drive;
    ASSERT_TRUE(MapDrive(base, folder, &drive));
    ASSERT_NO_FATAL_FAILURE(AddList());

    ASSERT_NO_FATAL_FAILURE(SaveWatching(drive.root + "list.dcf", {base}));
    const std::string expected = FileImage(list_);
    const std::string saved = ReadFileBytes(folder + "list.dcf");
    EXPECT_TRUE(saved == expected) << FirstDifference(saved, expected);
    EXPECT_EQ(FolderEntries(folder), Names{"list.dcf"}) << "no temporary file is left";
}

TEST_F(SaveFolderTest, SaveThroughALinkIntoAnotherFileSystemMakesNothingBesideTheLink) {
    if (!RunningUnderWine()) GTEST_SKIP() << "the other file system is a Linux tmpfs";
    const std::string base = MakeTempFolder("save-folder-other-system");
    const std::string links = base + "links\\";
    ASSERT_TRUE(CreateDirectoryA(links.c_str(), nullptr));
    // /dev/shm is a tmpfs: another file system than the prefix's.
    const std::string other = "/dev/shm/vornak-save-" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(RunLinuxShell(base, "rm -rf '" + other + "' && mkdir '" + other + "' && test $(stat -c %d /dev/shm) != $(stat -c %d .)"))
        << "this needs a /dev/shm on a file system of its own";
    const std::string otherFolder = "Z:" + other + "\\";
    std::string otherWindows = otherFolder;
    for (char& c : otherWindows) c = c == '/' ? '\\' : c;
    ASSERT_TRUE(WriteFileBytes(otherWindows + "real.dcf", FileImage({MakeRecord("Old", 7)})));
    ASSERT_TRUE(MakeSymbolicLink(links, "list.dcf", other + "/real.dcf"));
    ASSERT_TRUE(MakeSymbolicLink(links, "new.dcf", other + "/new.dcf"));  // dangling: no such file yet
    ASSERT_NO_FATAL_FAILURE(AddList());

    const std::string expected = FileImage(list_);
    struct Case {
        const char* link;
        const char* file;
    };
    for (const Case& c : {Case{"list.dcf", "real.dcf"}, Case{"new.dcf", "new.dcf"}}) {
        SCOPED_TRACE(c.link);
        ASSERT_NO_FATAL_FAILURE(SaveWatching(links + c.link, {links, base}));
        const std::string saved = ReadFileBytes(otherWindows + c.file);
        EXPECT_TRUE(saved == expected) << FirstDifference(saved, expected);
        EXPECT_TRUE(LinkLeadsTo(links + c.link, otherWindows + c.file));
    }
    EXPECT_EQ(FolderEntries(otherWindows), (Names{"new.dcf", "real.dcf"})) << "no temporary file is left";
    EXPECT_EQ(FolderEntries(links), (Names{"list.dcf", "new.dcf"}));
    // Removed from the Linux side: a link left dangling is no entry that Win32 sees or removes.
    static_cast<void>(RunLinuxShell(base, "rm -rf '" + other + "' links"));
}

}  // namespace
