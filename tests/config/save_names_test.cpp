// The bytes of the rename record a save hands the system, and the names a save tries for its
// new file. The record is checked against images written out from the Windows layout of the
// 32-bit FILE_RENAME_INFO, never against the builder's own arithmetic.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/rename_record.h"
#include "config/temporary_name.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A 32-bit little-endian field.
void Append32(Bytes* bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes->push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// The record as Windows reads it: flags, a null root folder, the name's length in bytes, the
// name in UTF-16LE and a terminator.
Bytes RecordImage(std::uint32_t flags, const std::u16string& name) {
    Bytes bytes;
    Append32(&bytes, flags);
    Append32(&bytes, 0);
    Append32(&bytes, static_cast<std::uint32_t>(name.size() * 2));
    for (char16_t unit : name) {
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

Bytes Build(const std::u16string& path, std::uint32_t flags, std::size_t capacity = 4096) {
    Bytes out(capacity, 0xCD);
    const std::size_t size = BuildRenameRecord(path.data(), path.size(), flags, out.data(), out.size());
    out.resize(size);
    return out;
}

struct RecordCase {
    const char* what;
    std::u16string path;
    std::uint32_t flags;
    std::u16string name;  // as the system wants it
};

const RecordCase kRecords[] = {
    {"a drive path, POSIX rename", u"\\\\?\\C:\\lists\\party.dcf", kRenameReplaceIfExists | kRenamePosixSemantics,
     u"\\??\\C:\\lists\\party.dcf"},
    {"a drive path, plain rename", u"\\\\?\\C:\\lists\\party.dcf", kRenameReplaceIfExists, u"\\??\\C:\\lists\\party.dcf"},
    {"a share", u"\\\\?\\UNC\\server\\share\\p.dcf", kRenameReplaceIfExists, u"\\??\\UNC\\server\\share\\p.dcf"},
    {"a device form", u"\\\\.\\Z:\\tmp\\p.dcf", kRenameReplaceIfExists, u"\\??\\Z:\\tmp\\p.dcf"},
    {"letters past ASCII", u"\\\\?\\C:\\W\u00fcrfel\\\u0142\u0434\u3042.dcf", kRenameReplaceIfExists,
     u"\\??\\C:\\W\u00fcrfel\\\u0142\u0434\u3042.dcf"},
};

TEST(RenameRecordTest, RecordIsTheWindowsLayoutWithTheSystemFormOfThePathAndItsLengthInBytes) {
    for (const RecordCase& c : kRecords) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Build(c.path, c.flags), RecordImage(c.flags, c.name));
    }
}

TEST(RenameRecordTest, FieldsSitWhereTheThirtyTwoBitStructureHasThem) {
    // The plain record's ReplaceIfExists is one byte at offset 0, TRUE, with three zero bytes
    // after it; the name starts after a 4-byte handle and a 4-byte length.
    const Bytes record = Build(u"\\\\?\\C:\\a.dcf", kRenameReplaceIfExists);
    ASSERT_EQ(record.size(), 12u + 2 * 12 + 2);
    EXPECT_EQ(record[0], 1);
    EXPECT_EQ(record[1] | record[2] | record[3], 0);
    EXPECT_EQ(record[8], 24) << "the length counts bytes: twelve units are 24 bytes";
    EXPECT_EQ(record[12], '\\');
    EXPECT_EQ(record[14], '?');
    EXPECT_EQ(record[16], '?');
    EXPECT_EQ(record[18], '\\');
    EXPECT_EQ(record[20], 'C');
}

TEST(RenameRecordTest, PathsWithoutTheLongFormOrThatDoNotFitGiveNoRecord) {
    const std::u16string refused[] = {u"C:\\a.dcf", u"\\??\\C:\\a.dcf", u"\\\\server\\share\\a.dcf", u"\\\\?", u""};
    for (const std::u16string& path : refused) {
        EXPECT_TRUE(Build(path, kRenameReplaceIfExists).empty()) << "a record for a path of " << path.size() << " units";
    }
    const std::u16string path = u"\\\\?\\C:\\a.dcf";  // 12 units: 12 + 24 + 2 bytes
    EXPECT_EQ(Build(path, kRenameReplaceIfExists, 38).size(), 38u) << "exactly the size it needs";
    EXPECT_TRUE(Build(path, kRenameReplaceIfExists, 37).empty()) << "one byte short for the terminator";
    EXPECT_TRUE(Build(path, kRenameReplaceIfExists, 11).empty()) << "no room for the fixed fields";
}

TEST(TemporaryNameTest, EveryAttemptOfASaveTriesANameOfItsOwn) {
    for (std::uint32_t seed : {0u, 1u, 4u, 0x1234u, 0xFFFFFFFFu}) {
        std::set<std::uint32_t> tags;
        for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) tags.insert(TemporaryTag(seed, attempt));
        EXPECT_EQ(tags.size(), static_cast<std::size_t>(kTemporaryAttempts)) << "process " << seed;
    }
    // Two processes that save into one folder at once start from different names.
    EXPECT_NE(TemporaryTag(0x100, 0), TemporaryTag(0x104, 0));
    EXPECT_EQ(TemporaryTag(0x100, 3), TemporaryTag(0x100, 3)) << "the same save's names are the ones it tries";
}

}  // namespace
