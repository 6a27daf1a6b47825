/*
 * Pins down the configuration file format and how its encoder, decoder, reader and writer behave
 * when input, memory or disk fails. MakeFile builds raw bytes with a chosen magic, count and body,
 * so most cases start from bytes rather than from the encoder under test. ClaimedFile and
 * RefusingSink stand in for a file being read and written, and count the calls made to them. The
 * allocation log is shared by the tests, so each one that counts allocations clears it first.
 * Refusals are checked through sentinels: the caller's pointer and count must still hold what they
 * held before the call.
 */
#include "config/config_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "config_test_support.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Assembles the value from single bytes, so the result does not depend on the host's byte order.
// The top byte is widened to unsigned before its shift because a byte of 0x80 or more moved up 24
// places does not fit a signed int. The memcpy then keeps the bit pattern, sign included.
std::int32_t Int32At(const unsigned char* bytes) {
    const std::uint32_t bits = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
    std::int32_t value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// "DICE" (or other magic), the count, then `recordBytes` bytes of a varying pattern.
Bytes MakeFile(std::int32_t count, std::size_t recordBytes, const char* magic = "DICE") {
    // Copies exactly four characters, so the NUL of the literal stays out of the file; `magic`
    // must have at least four.
    Bytes file(magic, magic + 4);
    const auto bits = static_cast<std::uint32_t>(count);
    // Lowest byte first: a count of 1 becomes 01 00 00 00, and -1 becomes four FF bytes.
    for (int shift = 0; shift < 32; shift += 8) file.push_back(static_cast<unsigned char>(bits >> shift));
    // The pattern repeats after 256 bytes, which does not divide the 372 of a record, so
    // neighbouring records differ: the first starts with 3, the second with (372 * 7 + 3) mod 256
    // = 47. A record decoded from the wrong place therefore shows.
    for (std::size_t i = 0; i < recordBytes; ++i) file.push_back(static_cast<unsigned char>(i * 7 + 3));
    return file;
}

TEST(ConfigCodec, EncodedRecordHasEveryFieldAtItsOffsetLittleEndian) {
    ConfigRecord record;
    std::memset(&record, 0, sizeof record);
    // Ten bytes take in the text, its NUL and what follows, because the encoder has to carry the
    // bytes after a NUL too.
    std::memcpy(record.name, "Name\0after", 10);
    for (int r = 0; r < kRowCount; ++r) {
        RowSetting& row = record.rows[r];
        row.label[0] = static_cast<char>('A' + r);
        row.label[kLabelFieldSize - 1] = 'z';
        // The four bytes of each number differ, so a swapped byte order cannot pass, and adding r
        // tells the rows apart.
        row.rollEnabled = 0x01020300 + r;
        row.addTogether = 0x11121300 + r;
        row.count = 0x21222300 + r;
        row.sides = 0x31323300 + r;
        row.modifier = -2 - r;
    }
    unsigned char out[kConfigRecordSize];
    EncodeConfigRecord(record, out);

    EXPECT_EQ(std::memcmp(out, "Name\0after", 10), 0);
    // Written out as numbers rather than computed from the struct, so a change of layout fails
    // here: 36 bytes of name, then 56 per row, the last row at 36 + 5 * 56 = 316.
    const std::size_t rowOffsets[kRowCount] = {36, 92, 148, 204, 260, 316};
    for (int r = 0; r < kRowCount; ++r) {
        SCOPED_TRACE(r);
        const unsigned char* block = out + rowOffsets[r];
        EXPECT_EQ(block[0], 'A' + r);
        EXPECT_EQ(block[35], 'z');
        const unsigned char rollEnabled[] = {static_cast<unsigned char>(r), 0x03, 0x02, 0x01};
        EXPECT_EQ(std::memcmp(block + 36, rollEnabled, 4), 0);
        EXPECT_EQ(Int32At(block + 40), 0x11121300 + r);
        EXPECT_EQ(Int32At(block + 44), 0x21222300 + r);
        EXPECT_EQ(Int32At(block + 48), 0x31323300 + r);
        EXPECT_EQ(block[52], static_cast<unsigned char>(0xFE - r));  // -2 - r
        // The top byte of a negative number is all ones, which shows the sign is carried through
        // all four bytes.
        EXPECT_EQ(block[55], 0xFF);
    }

    unsigned char header[kConfigHeaderSize];
    EncodeConfigHeader(0x01020304, header);
    const unsigned char expectedHeader[] = {'D', 'I', 'C', 'E', 0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(std::memcmp(header, expectedHeader, sizeof header), 0);
}

TEST(ConfigCodec, DecodeReadsLittleEndianFields) {
    // Starts from patterned bytes and overwrites only the four fields under test; the name and
    // label checks below compare against the untouched pattern.
    Bytes file = MakeFile(1, kConfigRecordSize);
    unsigned char* record = file.data() + kConfigHeaderSize;
    const unsigned char minusOne[] = {0xFF, 0xFF, 0xFF, 0xFF};
    const unsigned char intMin[] = {0x00, 0x00, 0x00, 0x80};
    const unsigned char intMax[] = {0xFF, 0xFF, 0xFF, 0x7F};
    // Little-endian 0x12A: 0x2A + 0x01 * 256 = 298. Read in the other byte order it would be
    // 0x2A010000.
    const unsigned char small[] = {0x2A, 0x01, 0x00, 0x00};
    std::memcpy(record + 316 + 36, minusOne, 4);  // last row: rollEnabled
    std::memcpy(record + 316 + 44, intMin, 4);    // count
    std::memcpy(record + 316 + 48, intMax, 4);    // sides
    std::memcpy(record + 36 + 52, small, 4);      // first row: modifier

    ConfigRecord* records = nullptr;
    std::int32_t count = -1;
    // ASSERT rather than EXPECT, since the lines below dereference `records`, which stays null if
    // the decode is refused.
    ASSERT_EQ(DecodeConfigFile(file.data(), file.size(), &records, &count), ConfigFileStatus::Ok);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(records[0].rows[5].rollEnabled, -1);
    EXPECT_EQ(records[0].rows[5].count, INT32_MIN);
    EXPECT_EQ(records[0].rows[5].sides, INT32_MAX);
    EXPECT_EQ(records[0].rows[0].modifier, 0x12A);
    EXPECT_EQ(std::memcmp(records[0].name, record, kNameFieldSize), 0);
    // The third row's label sits at 36 + 2 * 56 = 148. All its bytes are compared, not just the
    // text up to a NUL.
    EXPECT_EQ(std::memcmp(records[0].rows[2].label, record + 148, kLabelFieldSize), 0);
    DefaultConfigFree(records);
}

TEST(ConfigCodec, RoundTripIsByteForByte) {
    // Every byte varies, so texts run on past their NULs and numbers take odd values.
    const Bytes file = MakeFile(3, 3 * kConfigRecordSize);
    ConfigRecord* records = nullptr;
    std::int32_t count = 0;
    ASSERT_EQ(DecodeConfigFile(file.data(), file.size(), &records, &count), ConfigFileStatus::Ok);
    ASSERT_EQ(count, 3);
    Bytes again(ConfigFileSize(count));
    ASSERT_TRUE(EncodeConfigFile(records, count, again.data(), again.size()));
    EXPECT_EQ(again, file);

    // And from records: what goes in comes back.
    const ConfigRecord made[] = {MakeFilledRecord("one", 1), MakeFilledRecord("", 2), MakeFilledRecord(std::string(40, 'L'), 3)};
    Bytes encoded(ConfigFileSize(3));
    ASSERT_TRUE(EncodeConfigFile(made, 3, encoded.data(), encoded.size()));
    ConfigRecord* decoded = nullptr;
    ASSERT_EQ(DecodeConfigFile(encoded.data(), encoded.size(), &decoded, &count), ConfigFileStatus::Ok);
    ASSERT_EQ(count, 3);
    // Compares the records as whole blocks of memory, so bytes behind a NUL in a name or label
    // count as well.
    EXPECT_EQ(std::memcmp(decoded, made, sizeof made), 0);
    DefaultConfigFree(records);
    DefaultConfigFree(decoded);
}

// Fixes which refusal goes with which defect. Fewer than four bytes, another magic or a negative
// count means the file is not a configuration file; a right magic with a missing or partial count,
// or with fewer records than announced, means a damaged one.
TEST(ConfigCodec, RefusedFilesTouchNothing) {
    struct Case {
        const char* what;
        Bytes file;
        ConfigFileStatus expected;
    };
    const Bytes dice = MakeFile(0, 0);
    const Case cases[] = {
        {"empty file", {}, ConfigFileStatus::NotConfigFile},
        {"3 bytes", {'D', 'I', 'C'}, ConfigFileStatus::NotConfigFile},
        {"lower-case magic", MakeFile(0, 0, "dice"), ConfigFileStatus::NotConfigFile},
        {"DICX", MakeFile(0, 0, "DICX"), ConfigFileStatus::NotConfigFile},
        {"DICE alone", {'D', 'I', 'C', 'E'}, ConfigFileStatus::Damaged},
        {"DICE and 3 bytes", {'D', 'I', 'C', 'E', 0, 0, 0}, ConfigFileStatus::Damaged},
        {"negative count", MakeFile(-1, kConfigRecordSize), ConfigFileStatus::NotConfigFile},
        {"INT_MIN count", MakeFile(INT32_MIN, 0), ConfigFileStatus::NotConfigFile},
        {"one record short by a byte", MakeFile(1, kConfigRecordSize - 1), ConfigFileStatus::Damaged},
        {"INT_MAX count, few bytes", MakeFile(INT32_MAX, 2 * kConfigRecordSize), ConfigFileStatus::Damaged},
        {"two records announced, one there", MakeFile(2, kConfigRecordSize), ConfigFileStatus::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConfigRecord sentinel;
        // Points at a local object, so a decoder that stored null or a new block before refusing
        // would be noticed. Only the address matters; the record is never read.
        ConfigRecord* records = &sentinel;
        std::int32_t count = 77;
        allocationLog = {};
        EXPECT_EQ(DecodeConfigFile(c.file.data(), c.file.size(), &records, &count, CountingAllocate), c.expected);
        EXPECT_EQ(records, &sentinel);
        EXPECT_EQ(count, 77);
        // The size has to be checked before memory is requested, so that a count of INT32_MAX in a
        // small file does not lead to a huge allocation.
        EXPECT_EQ(allocationLog.allocations, 0);
    }
}

TEST(ConfigCodec, HeaderCheckAgainstTheFileSizeHasNoOverflow) {
    const Bytes header = MakeFile(INT32_MAX, 0);
    // The sum is 798863916692. Cut to 32 bits it would be 4294966932, and a file far too short
    // would pass the check.
    const std::uint64_t needed = 8 + 372ull * INT32_MAX;  // wraps in 32 bits
    EXPECT_EQ(ConfigFileSize(INT32_MAX), needed);
    EXPECT_EQ(ConfigFileSize(0), 8u);
    std::int32_t count = 0;
    // One byte too few is refused and `count` keeps its 0; the exact size two lines on is accepted
    // and stores the count.
    EXPECT_EQ(CheckConfigHeader(header.data(), header.size(), needed - 1, &count), ConfigFileStatus::Damaged);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(CheckConfigHeader(header.data(), header.size(), needed, &count), ConfigFileStatus::Ok);
    EXPECT_EQ(count, INT32_MAX);
    // The header as read decides, not the size the file claims.
    EXPECT_EQ(CheckConfigHeader(header.data(), 7, needed, &count), ConfigFileStatus::Damaged);
    // Three bytes do not even cover the magic, so the answer changes from damaged to not a
    // configuration file.
    EXPECT_EQ(CheckConfigHeader(header.data(), 3, needed, &count), ConfigFileStatus::NotConfigFile);
}

// An empty list is a success, not a refusal: the pointer is overwritten with null and the count
// with 0, and nothing is allocated, so the caller has nothing to free.
TEST(ConfigCodec, EmptyListLoadsAsNull) {
    ConfigRecord sentinel;
    ConfigRecord* records = &sentinel;
    std::int32_t count = 5;
    allocationLog = {};
    const Bytes file = MakeFile(0, 100);  // with trailing bytes
    EXPECT_EQ(DecodeConfigFile(file.data(), file.size(), &records, &count, CountingAllocate), ConfigFileStatus::Ok);
    EXPECT_EQ(records, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(allocationLog.allocations, 0);
}

TEST(ConfigCodec, BytesAfterTheLastRecordAreIgnored) {
    const Bytes file = MakeFile(1, kConfigRecordSize + 13);
    ConfigRecord* records = nullptr;
    std::int32_t count = 0;
    ASSERT_EQ(DecodeConfigFile(file.data(), file.size(), &records, &count), ConfigFileStatus::Ok);
    ASSERT_EQ(count, 1);
    Bytes again(ConfigFileSize(1));
    ASSERT_TRUE(EncodeConfigFile(records, count, again.data(), again.size()));
    // Walks the 380 encoded bytes only. The file has 393, so the 13 extra bytes are left out of
    // the comparison.
    EXPECT_TRUE(std::equal(again.begin(), again.end(), file.begin()));
    DefaultConfigFree(records);
}

TEST(ConfigCodec, NoMemoryGivesOutOfMemoryAndTouchesNothing) {
    const Bytes file = MakeFile(2, 2 * kConfigRecordSize);
    ConfigRecord sentinel;
    ConfigRecord* records = &sentinel;
    std::int32_t count = 77;
    allocationLog = {};
    EXPECT_EQ(DecodeConfigFile(file.data(), file.size(), &records, &count, FailingAllocate), ConfigFileStatus::OutOfMemory);
    EXPECT_EQ(allocationLog.allocations, 1);
    // The log records the size asked for even though the request fails, which proves both records
    // were requested as one block.
    EXPECT_EQ(allocationLog.lastBytes, 2 * sizeof(ConfigRecord));
    EXPECT_EQ(records, &sentinel);
    EXPECT_EQ(count, 77);
}

TEST(ConfigCodec, EncodeFileRefusesAShortBuffer) {
    const ConfigRecord made[] = {MakeFilledRecord("one", 1), MakeFilledRecord("two", 2)};
    // One byte short of the 752 that two records need. The 0x5A filling reveals any byte written
    // before the refusal, such as a header put down too early.
    Bytes out(ConfigFileSize(2) - 1, 0x5A);
    EXPECT_FALSE(EncodeConfigFile(made, 2, out.data(), out.size()));
    EXPECT_EQ(out, Bytes(out.size(), 0x5A));
    EXPECT_FALSE(EncodeConfigFile(made, -1, out.data(), out.size()));
}

// A file as the loader sees it: the length the file system reports, and bytes that may stop
// short of it (a file that shrank after its length was taken).
struct ClaimedFile {
    // Borrowed, not owned: the bytes must outlive the reads made through this object.
    const Bytes* bytes;
    std::size_t at;
    int reads;
};

// The reader's byte source. It hands out what is left when less than `wanted` remains, as a file
// read does at the end: with 5 bytes in the file and 8 wanted it returns 5. `at` never passes the
// size, so the subtraction cannot wrap.
std::size_t ReadClaimed(void* context, unsigned char* into, std::size_t wanted) {
    auto* file = static_cast<ClaimedFile*>(context);
    ++file->reads;
    const std::size_t left = file->bytes->size() - file->at;
    const std::size_t given = wanted < left ? wanted : left;
    std::memcpy(into, file->bytes->data() + file->at, given);
    file->at += given;
    return given;
}

// Resets `file` before the read and leaves it filled in afterwards, so the caller can check how
// many reads were made and how far they went. `claimedSize` may differ from the real number of
// bytes.
ConfigFileStatus ReadClaimedFile(const Bytes& bytes, std::uint64_t claimedSize, ConfigRecord** records,
                                 std::int32_t* count, ClaimedFile* file) {
    *file = ClaimedFile{&bytes, 0, 0};
    return ReadConfigFile(ConfigByteSource{file, ReadClaimed, claimedSize}, records, count, CountingAllocate,
                          CountingFree);
}

TEST(ConfigCodec, ReaderTakesTheHeaderThenAllRecordsInOneRead) {
    const Bytes file = MakeFile(3, 3 * kConfigRecordSize + 5);
    ConfigRecord* records = nullptr;
    std::int32_t count = 0;
    ClaimedFile source;
    allocationLog = {};
    ASSERT_EQ(ReadClaimedFile(file, file.size(), &records, &count, &source), ConfigFileStatus::Ok);
    EXPECT_EQ(count, 3);
    // One read for the header and one for all three records; a read per record would give 4.
    EXPECT_EQ(source.reads, 2);
    EXPECT_EQ(source.at, file.size() - 5);  // bytes after the last record are never read
    EXPECT_EQ(allocationLog.allocations, 1);
    Bytes again(ConfigFileSize(count));
    ASSERT_TRUE(EncodeConfigFile(records, count, again.data(), again.size()));
    EXPECT_TRUE(std::equal(again.begin(), again.end(), file.begin()));
    DefaultConfigFree(records);
}

TEST(ConfigCodec, ReaderRefusalsFreeWhatTheyTookAndTouchNothing) {
    struct Case {
        const char* what;
        Bytes file;
        std::uint64_t claimedSize;
        ConfigFileStatus expected;
        int allocations;
    };
    // In the first case the claimed 752 bytes satisfy the header check, so the block is allocated,
    // and only the second read, one byte short, uncovers the damage. The other two fail at the
    // header, before any allocation; in the last one the bytes are all there, but the claimed
    // length is one too small.
    const Case cases[] = {
        // The length was taken, then the file lost its last byte.
        {"file shrank", MakeFile(2, 2 * kConfigRecordSize - 1), ConfigFileSize(2), ConfigFileStatus::Damaged, 1},
        {"header shrank", {'D', 'I', 'C', 'E', 1}, ConfigFileSize(1), ConfigFileStatus::Damaged, 0},
        {"count past the file's length", MakeFile(2, 2 * kConfigRecordSize), ConfigFileSize(2) - 1,
         ConfigFileStatus::Damaged, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConfigRecord sentinel;
        ConfigRecord* records = &sentinel;
        std::int32_t count = 77;
        ClaimedFile source;
        allocationLog = {};
        EXPECT_EQ(ReadClaimedFile(c.file, c.claimedSize, &records, &count, &source), c.expected);
        EXPECT_EQ(records, &sentinel);
        EXPECT_EQ(count, 77);
        EXPECT_EQ(allocationLog.allocations, c.allocations);
        // Each block taken before a refusal must be given back, since the caller never receives a
        // pointer to free.
        EXPECT_EQ(allocationLog.frees, c.allocations);
    }
}

TEST(ConfigCodec, ACountTheAddressSpaceCannotHoldIsOutOfMemory) {
    // Only a 32-bit program meets this: 372 x INT32_MAX bytes do not fit its size_t.
    if (SIZE_MAX / kConfigRecordSize >= static_cast<std::size_t>(INT32_MAX)) {
        GTEST_SKIP() << "every count fits this program's address space";
    }
    const Bytes header = MakeFile(INT32_MAX, 0);
    ConfigRecord* records = nullptr;
    std::int32_t count = 77;
    ClaimedFile source;
    allocationLog = {};
    EXPECT_EQ(ReadClaimedFile(header, ConfigFileSize(INT32_MAX), &records, &count, &source),
              ConfigFileStatus::OutOfMemory);
    // The multiplication must be ruled out before the allocator is called; a wrapped size would
    // give a block too small for the count.
    EXPECT_EQ(allocationLog.allocations, 0);
    EXPECT_EQ(count, 77);
    // The largest count that does fit goes as far as the allocation (refused here, not tried).
    const auto fitting = static_cast<std::int32_t>(SIZE_MAX / kConfigRecordSize);
    const Bytes fits = MakeFile(fitting, 0);
    source = ClaimedFile{&fits, 0, 0};
    EXPECT_EQ(ReadConfigFile(ConfigByteSource{&source, ReadClaimed, ConfigFileSize(fitting)}, &records, &count,
                             FailingAllocate),
              ConfigFileStatus::OutOfMemory);
    // The log was not cleared since the first half, which left it at 0, so this 1 belongs to the
    // second call alone.
    EXPECT_EQ(allocationLog.allocations, 1);
    EXPECT_EQ(allocationLog.lastBytes, static_cast<std::size_t>(fitting) * kConfigRecordSize);
}

// The file as the format lays it out: the header, then each record encoded on its own.
Bytes FileOfRecords(const std::vector<ConfigRecord>& records) {
    // Built from the header and record encoders, whose bytes the first test checks one by one, so
    // it can serve as a reference for the whole-file functions.
    unsigned char header[kConfigHeaderSize];
    EncodeConfigHeader(static_cast<std::int32_t>(records.size()), header);
    Bytes file(header, header + sizeof header);
    for (const ConfigRecord& record : records) {
        unsigned char encoded[kConfigRecordSize];
        EncodeConfigRecord(record, encoded);
        file.insert(file.end(), encoded, encoded + sizeof encoded);
    }
    return file;
}

// Where two files first differ, by record, for a failure message that says more than "not equal".
std::string FirstDifference(const Bytes& actual, const Bytes& expected) {
    // The search stops at the shorter length, so when one file is the start of the other the
    // position is that length. Only equal sizes with no difference count as identical.
    const auto at = static_cast<std::size_t>(
        std::mismatch(actual.begin(), actual.begin() + std::min(actual.size(), expected.size()), expected.begin()).first -
        actual.begin());
    if (at == actual.size() && at == expected.size()) return "identical";
    std::string where = "byte " + std::to_string(at);
    // Positions are given relative to the records: byte 400 is 392 past the header, hence record
    // 1, offset 20.
    if (at >= kConfigHeaderSize) {
        where += " (record " + std::to_string((at - kConfigHeaderSize) / kConfigRecordSize) + ", offset " +
                 std::to_string((at - kConfigHeaderSize) % kConfigRecordSize) + ")";
    }
    return "sizes " + std::to_string(actual.size()) + " and " + std::to_string(expected.size()) + ", first difference at " +
           where;
}

// Takes every piece up to the `refused`-th write (from 1; 0: none), which it refuses, as a full
// disk does; counts the writes it was asked for.
struct RefusingSink {
    Bytes bytes;
    int refused;
    int writes;
};

bool WriteRefusing(void* context, const unsigned char* bytes, std::size_t size) {
    auto* sink = static_cast<RefusingSink*>(context);
    ++sink->writes;
    // Uses >= so that the sink goes on refusing. A writer that ignored the first refusal would
    // show up as a higher write count, and its later pieces would not be stored.
    if (sink->refused != 0 && sink->writes >= sink->refused) return false;
    sink->bytes.insert(sink->bytes.end(), bytes, bytes + size);
    return true;
}

TEST(ConfigCodec, WriterGivesEveryRecordInItsPlaceInPiecesAndStopsAtARefusal) {
    // Records that differ in every field and carry bytes after their texts' NULs, enough for
    // more than three pieces.
    std::vector<ConfigRecord> made;
    for (int i = 0; i < 150; ++i) made.push_back(MakeFilledRecord("n" + std::to_string(i), i));
    const auto count = static_cast<std::int32_t>(made.size());
    const Bytes expected = FileOfRecords(made);

    RefusingSink whole{{}, 0, 0};
    ASSERT_TRUE(WriteConfigFile(made.data(), count, ConfigByteSink{&whole, WriteRefusing}));
    EXPECT_TRUE(whole.bytes == expected) << FirstDifference(whole.bytes, expected);
    // The header, then the records never one at a time and never the whole list at once.
    EXPECT_GT(whole.writes, 1 + 3);
    // Fewer writes than records means that records are grouped; more than four writes, checked
    // above, means that they are not all gathered into one buffer.
    EXPECT_LT(whole.writes, count);
    Bytes encoded(ConfigFileSize(count));
    ASSERT_TRUE(EncodeConfigFile(made.data(), count, encoded.data(), encoded.size()));
    EXPECT_TRUE(encoded == expected) << "in memory: " << FirstDifference(encoded, expected);

    // A refusal of the header, of any piece or of the last one ends the write there.
    for (int refused = 1; refused <= whole.writes; ++refused) {
        SCOPED_TRACE("refusing write " + std::to_string(refused));
        RefusingSink full{{}, refused, 0};
        EXPECT_FALSE(WriteConfigFile(made.data(), count, ConfigByteSink{&full, WriteRefusing}));
        EXPECT_EQ(full.writes, refused) << "nothing is offered after a refusal";
        // Holds even when only the last write is refused, as that piece is then missing. It has to
        // stop the test on failure, because the comparison below reads `expected` over the length
        // of `full.bytes`.
        ASSERT_LT(full.bytes.size(), expected.size());
        EXPECT_TRUE(std::equal(full.bytes.begin(), full.bytes.end(), expected.begin())) << "what it took is the file's start";
    }

    RefusingSink none{{}, 0, 0};
    EXPECT_FALSE(WriteConfigFile(made.data(), -1, ConfigByteSink{&none, WriteRefusing}));
    // A negative count is turned down before the header is offered, so no file content is started.
    EXPECT_EQ(none.writes, 0);
}

}  // namespace
