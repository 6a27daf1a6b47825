// Where a save puts its new file and what else it touches: the new file takes a name of its own
// beside the target, another than any file already there (sixteen names are tried, each once),
// and a save to a name that holds nothing makes no file under that name before the finished one.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/temporary_name.h"
#include "res/resource.h"
#include "tests/support/config_records.h"
#include "tests/window/folder_watch.h"
#include "tests/window/harness.h"
#include "tests/window/window_view.h"

namespace {

class SaveNewFileTest : public VornakTest {
protected:
    void AddList() const { ASSERT_TRUE(AddRecords(process_, list_)); }

    // The name of the program's new file at this attempt of a save.
    std::string TemporaryName(int attempt) const {
        char name[32];
        std::snprintf(name, sizeof name, "~vnk%08x.tmp", static_cast<unsigned>(TemporaryTag(Pid(), attempt)));
        return name;
    }

    const std::vector<ConfigRecord> list_ = {MakeRecord("Saved second", 2), MakeRecord("Saved first", 1)};
};

// Files under the names a save tries first (another save's, left by a crash) make it take the
// next name; when all are taken it refuses, and it never touches theirs.
TEST_F(SaveNewFileTest, NamesTakenByOtherFilesMakeTheSaveTryTheNextAndLeaveThemAlone) {
    const std::string folder = MakeTempFolder("save-new-file-names");
    const std::string target = folder + "t.dcf";
    const std::string old = FileImage({MakeRecord("Old", 7)});
    ASSERT_NO_FATAL_FAILURE(AddList());
    const std::string others = "another program's file";
    Names expected{"t.dcf"};
    for (int attempt = 0; attempt + 1 < kTemporaryAttempts; ++attempt) {
        ASSERT_TRUE(WriteFileBytes(folder + TemporaryName(attempt), others));
        expected.push_back(TemporaryName(attempt));
    }
    std::sort(expected.begin(), expected.end());

    struct Case {
        const char* what;
        bool lastTaken;
    };
    for (const Case c : {Case{"all names but the last taken", false}, Case{"every name taken", true}}) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteFileBytes(target, old));
        if (c.lastTaken) {
            ASSERT_TRUE(WriteFileBytes(folder + TemporaryName(kTemporaryAttempts - 1), others));
            expected.push_back(TemporaryName(kTemporaryAttempts - 1));
            std::sort(expected.begin(), expected.end());
        }
        ASSERT_TRUE(RunFileCommand(process_, IDM_SAVE_LIST, target.c_str()));
        if (c.lastTaken) {
            EXPECT_TRUE(ExpectMessageBox(Pid(), Main(), "Notice", kCannotWriteText));
        } else {
            EXPECT_TRUE(ExpectMessageBox(Pid(), Main(), "Notice", kSavedText));
        }
        const std::string saved = ReadFileBytes(target);
        const std::string wanted = c.lastTaken ? old : FileImage(list_);
        EXPECT_TRUE(saved == wanted) << FirstDifference(saved, wanted);
        EXPECT_EQ(FolderEntries(folder), expected) << "the other files stay, and nothing else is left";
        for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
            const std::string name = TemporaryName(attempt);
            bool exists = false;
            const std::string left = ReadFileBytes(folder + name, &exists);
            if (exists) {
                EXPECT_EQ(left, others) << name << " was changed";
            }
        }
    }
}

// A watcher of the folder (a sync tool) sees no file under the new name but the saved one.
TEST_F(SaveNewFileTest, SaveToANewNameMakesNothingUnderThatNameButTheSavedFile) {
    const std::string folder = MakeTempFolder("save-new-file-watch");
    ASSERT_NO_FATAL_FAILURE(AddList());
    FolderWatch watch;
    ASSERT_TRUE(StartFolderWatch(folder, &watch));
    const bool saved = SaveListTo(process_, folder + "new.dcf");
    std::vector<std::string> made;
    EXPECT_TRUE(NamesMadeInFolder(&watch, &made));
    ASSERT_TRUE(saved);
    int underTheName = 0;
    for (const std::string& name : made) {
        if (name == "new.dcf") {
            ++underTheName;
        } else {
            EXPECT_EQ(name.compare(0, 4, "~vnk"), 0) << "the save made " << name;
        }
    }
    EXPECT_EQ(underTheName, 1) << "entries made under the new name: the finished file alone";
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.back(), "new.dcf") << "the last name made is the saved file's";
    const std::string expected = FileImage(list_);
    const std::string left = ReadFileBytes(folder + "new.dcf");
    EXPECT_TRUE(left == expected) << FirstDifference(left, expected);
    EXPECT_EQ(FolderEntries(folder), Names{"new.dcf"});
}

}  // namespace
