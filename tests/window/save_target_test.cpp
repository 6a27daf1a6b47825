// File > Save Configuration List over files that are more than their bytes: a symbolic link,
// which must stay a link while the file it points to gets the new list; a file with the hidden
// or system attribute, which it keeps; a file with the read-only attribute, which is refused and
// stays as it was; a file named by its short name, which keeps its own; a dangling link,
// through which the file it points to is made where that file's folder exists; and one of two
// hard links, which parts from the other. The links are made
// as the system's own: on Linux (Wine's drive Z: shows them as the files they point to) with its
// ln, on Windows with CreateSymbolicLink.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "res/resource.h"
#include "text/text_field.h"
#include "tests/support/config_records.h"
#include "tests/window/harness.h"
#include "tests/window/wide_text.h"
#include "tests/window/window_view.h"

namespace {

constexpr DWORD kCarried = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

std::string AttributesText(DWORD attributes) {
    if (attributes == INVALID_FILE_ATTRIBUTES) return "(no file)";
    std::string text;
    if (attributes & FILE_ATTRIBUTE_READONLY) text += " read-only";
    if (attributes & FILE_ATTRIBUTE_HIDDEN) text += " hidden";
    if (attributes & FILE_ATTRIBUTE_SYSTEM) text += " system";
    return text.empty() ? " none" : text;
}

class SaveTargetTest : public VornakTest {
protected:
    // The list the tests save, added through the window.
    void AddList() const { ASSERT_TRUE(AddRecords(process_, list_)); }

    const std::vector<ConfigRecord> list_ = {MakeRecord("Saved second", 2), MakeRecord("Saved first", 1)};
    const std::string old_ = FileImage({MakeRecord("Old", 7)});
};

TEST_F(SaveTargetTest, SaveThroughALinkWritesTheFileItPointsToAndKeepsTheLink) {
    const std::string base = MakeTempFolder("save-target-link");
    const std::string links = base + "links\\";
    const std::string targets = base + "targets\\";
    ASSERT_TRUE(CreateDirectoryA(links.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(targets.c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(targets + "real.dcf", old_));
    ASSERT_TRUE(MakeSymbolicLink(links, "list.dcf", "..\\targets\\real.dcf"));
    ASSERT_TRUE(ReadFileBytes(links + "list.dcf") == old_) << "the link does not show the file it points to";
    ASSERT_NO_FATAL_FAILURE(AddList());

    ASSERT_TRUE(SaveListTo(process_, links + "list.dcf"));
    const std::string expected = FileImage(list_);
    const std::string saved = ReadFileBytes(targets + "real.dcf");
    EXPECT_TRUE(saved == expected) << "the file the link points to does not hold the list: "
                                   << FirstDifference(saved, expected);
    EXPECT_TRUE(ReadFileBytes(links + "list.dcf") == expected) << "the link does not show the saved list";
    EXPECT_EQ(FolderEntries(links), Names{"list.dcf"}) << "no temporary file beside the link";
    EXPECT_EQ(FolderEntries(targets), Names{"real.dcf"}) << "no temporary file beside the file";
    EXPECT_TRUE(LinkLeadsTo(links + "list.dcf", targets + "real.dcf")) << "the save replaced the link with a file";

    // Saved again through the same link, it is still the same.
    ASSERT_TRUE(SaveListTo(process_, links + "list.dcf"));
    EXPECT_TRUE(ReadFileBytes(targets + "real.dcf") == expected);
    EXPECT_TRUE(LinkLeadsTo(links + "list.dcf", targets + "real.dcf")) << "after the second save";
}

TEST_F(SaveTargetTest, SaveThroughADanglingLinkMakesTheFileItPointsToWhereItsFolderIs) {
    const std::string base = MakeTempFolder("save-target-dangling");
    const std::string links = base + "links\\";
    const std::string targets = base + "targets\\";
    ASSERT_TRUE(CreateDirectoryA(links.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(targets.c_str(), nullptr));
    ASSERT_TRUE(MakeSymbolicLink(links, "list.dcf", "..\\targets\\real.dcf"));
    ASSERT_TRUE(MakeSymbolicLink(links, "nowhere.dcf", "..\\no-folder\\real.dcf"));
    ASSERT_NO_FATAL_FAILURE(AddList());
    const std::string expected = FileImage(list_);

    ASSERT_TRUE(SaveListTo(process_, links + "list.dcf"));
    const std::string saved = ReadFileBytes(targets + "real.dcf");
    EXPECT_TRUE(saved == expected) << "the file the link points to was not made with the list: "
                                   << FirstDifference(saved, expected);
    EXPECT_EQ(FolderEntries(targets), Names{"real.dcf"}) << "no temporary file beside the file";
    EXPECT_TRUE(LinkLeadsTo(links + "list.dcf", targets + "real.dcf")) << "the save replaced the link with a file";

    // Where the folder it points into is missing, the link is replaced by the file, as any name.
    ASSERT_TRUE(SaveListTo(process_, links + "nowhere.dcf"));
    const std::string replaced = ReadFileBytes(links + "nowhere.dcf");
    EXPECT_TRUE(replaced == expected) << FirstDifference(replaced, expected);
    EXPECT_EQ(FolderEntries(links), (Names{"list.dcf", "nowhere.dcf"})) << "no temporary file beside the link";
    EXPECT_EQ(FolderEntries(base), (Names{"links", "targets"})) << "no folder is made for the link";
}

// A save makes a new file, so one of two hard links gets the list and the other name keeps the
// old file, as the README says.
TEST_F(SaveTargetTest, SaveToOneOfTwoHardLinksLeavesTheOtherWithTheOldFile) {
    const std::string folder = MakeTempFolder("save-target-hard-link");
    ASSERT_TRUE(WriteFileBytes(folder + "saved.dcf", old_));
    ASSERT_TRUE(CreateHardLinkA((folder + "other.dcf").c_str(), (folder + "saved.dcf").c_str(), nullptr))
        << "error " << GetLastError();
    ASSERT_NO_FATAL_FAILURE(AddList());

    ASSERT_TRUE(SaveListTo(process_, folder + "saved.dcf"));
    const std::string expected = FileImage(list_);
    const std::string saved = ReadFileBytes(folder + "saved.dcf");
    EXPECT_TRUE(saved == expected) << FirstDifference(saved, expected);
    const std::string other = ReadFileBytes(folder + "other.dcf");
    EXPECT_TRUE(other == old_) << "the other name: " << FirstDifference(other, old_);
    EXPECT_EQ(FolderEntries(folder), (Names{"other.dcf", "saved.dcf"}));
}

TEST_F(SaveTargetTest, TargetKeepsItsHiddenAndSystemAttributes) {
    const std::string folder = MakeTempFolder("save-target-attributes");
    ASSERT_NO_FATAL_FAILURE(AddList());
    const std::string expected = FileImage(list_);
    struct Case {
        const char* file;
        DWORD attributes;  // FILE_ATTRIBUTE_NORMAL: none of those a save carries over
    };
    const Case cases[] = {
        {"hidden.dcf", FILE_ATTRIBUTE_HIDDEN},
        {"hidden-system.dcf", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
        {"plain.dcf", FILE_ATTRIBUTE_NORMAL},
    };
    Names files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = folder + c.file;
        ASSERT_TRUE(WriteFileBytes(path, old_));
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), c.attributes));
        ASSERT_EQ(AttributesText(GetFileAttributesA(path.c_str()) & kCarried), AttributesText(c.attributes & kCarried))
            << "the file system does not keep these attributes";

        ASSERT_TRUE(SaveListTo(process_, path));
        const std::string saved = ReadFileBytes(path);
        EXPECT_TRUE(saved == expected) << FirstDifference(saved, expected);
        EXPECT_EQ(AttributesText(GetFileAttributesA(path.c_str()) & kCarried), AttributesText(c.attributes & kCarried))
            << "the saved file's attributes";
        files.push_back(c.file);
        std::sort(files.begin(), files.end());
        EXPECT_EQ(FolderEntries(folder), files) << "no temporary file is left";
    }
}

// A file saved under its short name keeps its own name, which now holds the list, also when its
// own full path is longer than the narrow calls take (the short one the dialog gives is not).
TEST_F(SaveTargetTest, SaveUnderTheShortNameReplacesTheFileUnderItsOwnName) {
    const std::string base = MakeTempFolder("save-target-short-name");
    ASSERT_LT(base.size(), 100u);
    const std::string folder = base + std::string(150, 'f') + "\\";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << "cannot make " << folder;
    const std::string name = "party list " + std::string(96, 'n') + ".dcf";
    const std::string path = folder + name;
    ASSERT_GT(path.size(), static_cast<std::size_t>(MAX_PATH));
    const std::wstring reached = L"\\\\?\\" + Widen(path);
    ASSERT_TRUE(WriteFileBytes(reached, old_));
    const std::string shortPath = ShortPathOf(reached);
    ASSERT_GT(shortPath.size(), 4u) << "the file has no short name (error " << GetLastError() << ")";
    const std::string shortName = shortPath.substr(4);  // without the long-form prefix
    ASSERT_LT(shortName.size(), static_cast<std::size_t>(MAX_PATH));
    ASSERT_NO_FATAL_FAILURE(AddList());

    ASSERT_TRUE(SaveListTo(process_, shortName));
    const std::string expected = FileImage(list_);
    const std::string saved = ReadFileBytes(reached);
    EXPECT_TRUE(saved == expected) << "the file under its own name does not hold the list: "
                                   << FirstDifference(saved, expected);
    EXPECT_EQ(FolderEntries(folder), Names{name}) << "the save left a file under another name";
}

TEST_F(SaveTargetTest, ReadOnlyTargetIsRefusedAndLeftAsItWas) {
    const std::string base = MakeTempFolder("save-target-read-only");
    const std::string links = base + "links\\";
    const std::string targets = base + "targets\\";
    ASSERT_TRUE(CreateDirectoryA(links.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(targets.c_str(), nullptr));
    const std::string target = targets + "locked.dcf";
    ASSERT_TRUE(WriteFileBytes(target, old_));
    ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(MakeSymbolicLink(links, "to-locked.dcf", "..\\targets\\locked.dcf"));
    ASSERT_NO_FATAL_FAILURE(AddList());
    const std::string before = DescribeView(ReadWindowView(Main()));

    for (const std::string& path : {target, links + "to-locked.dcf"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(RunFileCommand(process_, IDM_SAVE_LIST, path.c_str()));
        EXPECT_TRUE(ExpectMessageBox(Pid(), Main(), "Notice", kCannotWriteText));
        EXPECT_TRUE(OnlyMainWindowLeft(Pid(), Main()));
        const std::string after = ReadFileBytes(target);
        EXPECT_TRUE(after == old_) << "the read-only file was changed: " << FirstDifference(after, old_);
        EXPECT_EQ(AttributesText(GetFileAttributesA(target.c_str())), AttributesText(FILE_ATTRIBUTE_READONLY));
        EXPECT_EQ(FolderEntries(targets), Names{"locked.dcf"}) << "no temporary file is left";
        EXPECT_EQ(FolderEntries(links), Names{"to-locked.dcf"});
        EXPECT_EQ(DescribeView(ReadWindowView(Main())), before) << "the list and rows stay as they were";
    }
}

}  // namespace
