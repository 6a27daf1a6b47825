// A file longer than 4 GiB loads like any other: its length, which the header's count is checked
// against, is taken whole and not cut to 32 bits (4 GiB + 100 bytes would pass for 100).
#include <windows.h>
#include <winioctl.h>

#include <cstdint>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "config/config_record.h"
#include "tests/support/config_records.h"
#include "tests/window/dcf_image.h"
#include "tests/window/harness.h"
#include "tests/window/window_view.h"

namespace {

constexpr std::uint64_t kPastFourGibibytes = (std::uint64_t{1} << 32) + 100;

// Writes `bytes` at the start of a new file and sets its length to `length`. The file is made
// sparse first, so the length beyond the bytes takes no room on disk (Windows would otherwise
// reserve it; Wine's files on a Unix file system are sparse anyway). The file is deleted when
// this goes out of scope.
class SparseFile {
public:
    SparseFile(std::string path, const std::string& bytes, std::uint64_t length) : path_(std::move(path)) {
        HANDLE file = CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            error_ = "cannot create " + path_ + " (error " + std::to_string(GetLastError()) + ")";
            return;
        }
        DWORD returned = 0;
        // Not every file system has sparse files; the length is set all the same.
        static_cast<void>(DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr));
        DWORD written = 0;
        LARGE_INTEGER end;
        end.QuadPart = static_cast<LONGLONG>(length);
        if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
            written != bytes.size()) {
            error_ = "cannot write " + path_;
        } else if (!SetFilePointerEx(file, end, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
            error_ = "cannot make " + path_ + " " + std::to_string(length) + " bytes long (error " +
                     std::to_string(GetLastError()) + ")";
        }
        CloseHandle(file);
    }
    SparseFile(const SparseFile&) = delete;
    SparseFile& operator=(const SparseFile&) = delete;
    ~SparseFile() { DeleteFileA(path_.c_str()); }

    // Whether the file is there at its full length.
    ::testing::AssertionResult Made(std::uint64_t length) const {
        if (!error_.empty()) return ::testing::AssertionFailure() << error_;
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExA(path_.c_str(), GetFileExInfoStandard, &data)) {
            return ::testing::AssertionFailure() << path_ << " is not there";
        }
        const std::uint64_t size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
        if (size != length) return ::testing::AssertionFailure() << path_ << " is " << size << " bytes long, not " << length;
        return ::testing::AssertionSuccess();
    }

private:
    std::string path_;
    std::string error_;
};

class LargeFileTest : public VornakTest {};

TEST_F(LargeFileTest, FileOfMoreThanFourGibibytesLoadsItsRecord) {
    const ConfigRecord record = MakeRecord("Far", 3);
    const std::string path = MakeTempFolder("large-file") + "large.dcf";
    const SparseFile file(path, FileImage({record}), kPastFourGibibytes);
    ASSERT_TRUE(file.Made(kPastFourGibibytes));

    ShowRows(Main(), WithResults(RowsOf(MakeRecord("before", 8)), "stale"));
    ASSERT_TRUE(LoadListFrom(process_, path, 1)) << "a file of " << kPastFourGibibytes << " bytes";
    EXPECT_EQ(SelectedConfigName(Main()), "Far");
    EXPECT_EQ(DescribeRows(ReadRowsView(Main())), DescribeRows(RowsOf(record)));
}

}  // namespace
