/*
 * Converts configuration records to and from their file form: a magic, a little-endian record
 * count, then records of fixed size. Small helpers build integers into rows and rows into records,
 * and both directions share the same offsets. Those offsets come from the structs themselves, so
 * moving or resizing a field of RowSetting or ConfigRecord changes the file format. Reading and
 * writing go through a caller's source or sink; the versions for memory wrap a buffer in one and
 * take the same path. The header is checked before any memory is allocated.
 */
#include "config/config_codec.h"

#include <cstdint>
#include <cstring>

// Every integer is put together and taken apart byte by byte, so the file is the same on any
// host byte order and no unaligned or type-punned access is made.
namespace {

// Lowest byte first: 258 (0x102) is written as 02 01 00 00, and -1 as four bytes FF.
void PutInt32(std::int32_t value, unsigned char* out) {
    const auto bits = static_cast<std::uint32_t>(value);
    out[0] = static_cast<unsigned char>(bits & 0xFFu);
    out[1] = static_cast<unsigned char>((bits >> 8) & 0xFFu);
    out[2] = static_cast<unsigned char>((bits >> 16) & 0xFFu);
    out[3] = static_cast<unsigned char>((bits >> 24) & 0xFFu);
}

std::int32_t GetInt32(const unsigned char* in) {
    const std::uint32_t bits = static_cast<std::uint32_t>(in[0]) | (static_cast<std::uint32_t>(in[1]) << 8) |
                               (static_cast<std::uint32_t>(in[2]) << 16) | (static_cast<std::uint32_t>(in[3]) << 24);
    // Two's complement without relying on the implementation-defined unsigned-to-signed cast.
    if (bits <= 0x7FFFFFFFu) return static_cast<std::int32_t>(bits);
    // For 0xFFFFFFFE the subtraction leaves 2147483646; taking off 2147483647 and then 1 gives -2,
    // with no step leaving the signed range.
    return static_cast<std::int32_t>(bits - 0x80000000u) - 0x7FFFFFFF - 1;
}

constexpr std::size_t kRowBlockSize = sizeof(RowSetting);
constexpr std::size_t kRowsOffset = offsetof(ConfigRecord, rows);

// The label is copied as a whole field, including whatever bytes follow its text. A field added to
// RowSetting must be added here and in GetRow.
void PutRow(const RowSetting& row, unsigned char* out) {
    std::memcpy(out + offsetof(RowSetting, label), row.label, sizeof row.label);
    PutInt32(row.rollEnabled, out + offsetof(RowSetting, rollEnabled));
    PutInt32(row.addTogether, out + offsetof(RowSetting, addTogether));
    PutInt32(row.count, out + offsetof(RowSetting, count));
    PutInt32(row.sides, out + offsetof(RowSetting, sides));
    PutInt32(row.modifier, out + offsetof(RowSetting, modifier));
}

void GetRow(const unsigned char* in, RowSetting* row) {
    std::memcpy(row->label, in + offsetof(RowSetting, label), sizeof row->label);
    row->rollEnabled = GetInt32(in + offsetof(RowSetting, rollEnabled));
    row->addTogether = GetInt32(in + offsetof(RowSetting, addTogether));
    row->count = GetInt32(in + offsetof(RowSetting, count));
    row->sides = GetInt32(in + offsetof(RowSetting, sides));
    row->modifier = GetInt32(in + offsetof(RowSetting, modifier));
}

void PutRecord(const ConfigRecord& record, unsigned char* out) {
    std::memcpy(out + offsetof(ConfigRecord, name), record.name, sizeof record.name);
    // Row r starts r whole row blocks after the offset of the rows, as in the struct; GetRecord
    // must use the same arithmetic.
    for (int r = 0; r < kRowCount; ++r) PutRow(record.rows[r], out + kRowsOffset + r * kRowBlockSize);
}

void GetRecord(const unsigned char* in, ConfigRecord* record) {
    std::memcpy(record->name, in + offsetof(ConfigRecord, name), sizeof record->name);
    for (int r = 0; r < kRowCount; ++r) GetRow(in + kRowsOffset + r * kRowBlockSize, &record->rows[r]);
}

// Needs room for kConfigHeaderSize bytes at out.
void PutHeader(std::int32_t count, unsigned char* out) {
    std::memcpy(out, kConfigMagic, sizeof kConfigMagic);
    PutInt32(count, out + sizeof kConfigMagic);
}

}  // namespace

// A negative count is sized like an empty file, so this does not reject it; callers that take a
// count check its sign themselves.
std::uint64_t ConfigFileSize(std::int32_t count) {
    const std::uint64_t records = count > 0 ? static_cast<std::uint64_t>(count) : 0;
    return kConfigHeaderSize + records * kConfigRecordSize;  // at most about 8e11: no overflow
}

// The order of the checks decides the answer. Too few bytes for the magic, or a wrong one, means
// NotConfigFile; a right magic with the count cut off means Damaged. The count is set only on Ok.
ConfigFileStatus CheckConfigHeader(const unsigned char* header, std::size_t available,
                                   std::uint64_t fileSize, std::int32_t* count) {
    if (!header || available < sizeof kConfigMagic ||
        std::memcmp(header, kConfigMagic, sizeof kConfigMagic) != 0) {
        return ConfigFileStatus::NotConfigFile;
    }
    if (available < kConfigHeaderSize) return ConfigFileStatus::Damaged;
    const std::int32_t recordCount = GetInt32(header + sizeof kConfigMagic);
    if (recordCount < 0) return ConfigFileStatus::NotConfigFile;
    // Only a file that is too short is refused; bytes after the announced records are accepted and
    // ignored.
    if (fileSize < ConfigFileSize(recordCount)) return ConfigFileStatus::Damaged;
    *count = recordCount;
    return ConfigFileStatus::Ok;
}

// The array reference fixes the buffer's size at compile time, so no length has to be checked.
void EncodeConfigHeader(std::int32_t count, unsigned char (&out)[kConfigHeaderSize]) { PutHeader(count, out); }

void EncodeConfigRecord(const ConfigRecord& record, unsigned char (&out)[kConfigRecordSize]) { PutRecord(record, out); }

namespace {

// Records encoded per piece handed to a sink: about 16 KiB on the stack.
constexpr std::size_t kRecordsPerPiece = 44;

struct MemorySource {
    const unsigned char* data;
    std::size_t size;
    // Never passes size, so the subtraction in ReadMemory cannot wrap around.
    std::size_t at;
};

std::size_t ReadMemory(void* context, unsigned char* into, std::size_t bytes) {
    auto* memory = static_cast<MemorySource*>(context);
    const std::size_t left = memory->size - memory->at;
    const std::size_t given = bytes < left ? bytes : left;
    // Skipped for zero bytes because data may be null, and memcpy must not be given a null pointer
    // even for a length of 0.
    if (given != 0) std::memcpy(into, memory->data + memory->at, given);
    memory->at += given;
    return given;
}

struct MemorySink {
    unsigned char* out;
    std::size_t at;
};

// Has no bound of its own: EncodeConfigFile compares outSize with the full file size before the
// first write.
bool WriteMemory(void* context, const unsigned char* bytes, std::size_t size) {
    auto* memory = static_cast<MemorySink*>(context);
    std::memcpy(memory->out + memory->at, bytes, size);
    memory->at += size;
    return true;
}

}  // namespace

// On Ok the caller owns the array; a file with no records gives null and a count of 0. On failure
// neither output is touched, and an array already allocated is handed to release.
ConfigFileStatus ReadConfigFile(const ConfigByteSource& source, ConfigRecord** records, std::int32_t* count,
                                ConfigAllocateFn allocate, ConfigFreeFn release) {
    unsigned char header[kConfigHeaderSize];
    // A short read is not an error yet; CheckConfigHeader tells from the number of bytes whether
    // the file is foreign or damaged.
    const std::size_t got = source.read(source.context, header, sizeof header);
    std::int32_t recordCount = 0;
    const ConfigFileStatus status = CheckConfigHeader(header, got, source.size, &recordCount);
    if (status != ConfigFileStatus::Ok) return status;

    ConfigRecord* loaded = nullptr;
    if (recordCount > 0) {
        // A 32-bit program cannot hold every count a large enough file may announce.
        if (static_cast<std::uint64_t>(recordCount) > SIZE_MAX / sizeof(ConfigRecord)) {
            return ConfigFileStatus::OutOfMemory;
        }
        const std::size_t bytes = static_cast<std::size_t>(recordCount) * sizeof(ConfigRecord);
        loaded = static_cast<ConfigRecord*>(allocate(bytes));
        if (!loaded) return ConfigFileStatus::OutOfMemory;
        // The records arrive straight into the array, which has the file's layout, and are then
        // decoded in place one by one; a file that shrank after its size was taken is damaged.
        auto* raw = reinterpret_cast<unsigned char*>(loaded);
        // Reading straight into the array requires sizeof(ConfigRecord) to equal
        // kConfigRecordSize.
        if (source.read(source.context, raw, bytes) != bytes) {
            release(loaded);
            return ConfigFileStatus::Damaged;
        }
        for (std::int32_t i = 0; i < recordCount; ++i) {
            unsigned char in[kConfigRecordSize];
            // Record i's raw bytes lie in the very memory that GetRecord fills, and memcpy must
            // not work on overlapping ranges, so they are copied out first.
            std::memcpy(in, raw + static_cast<std::size_t>(i) * kConfigRecordSize, sizeof in);
            GetRecord(in, &loaded[i]);
        }
    }
    *records = loaded;
    *count = recordCount;
    return ConfigFileStatus::Ok;
}

// Bad arguments fail before anything is written, but a sink that fails later has already received
// the header and perhaps some records. Discarding that part is up to the caller.
bool WriteConfigFile(const ConfigRecord* records, std::int32_t count, const ConfigByteSink& sink) {
    if (count < 0 || (count > 0 && !records)) return false;
    unsigned char header[kConfigHeaderSize];
    PutHeader(count, header);
    if (!sink.write(sink.context, header, sizeof header)) return false;
    unsigned char piece[kRecordsPerPiece * kConfigRecordSize];
    for (std::int32_t first = 0; first < count;) {
        const std::size_t left = static_cast<std::size_t>(count - first);
        // With 100 records the pieces hold 44, 44 and 12, so the stack buffer's size does not
        // depend on the count.
        const std::size_t inPiece = left < kRecordsPerPiece ? left : kRecordsPerPiece;
        for (std::size_t i = 0; i < inPiece; ++i) PutRecord(records[first + i], piece + i * kConfigRecordSize);
        if (!sink.write(sink.context, piece, inPiece * kConfigRecordSize)) return false;
        first += static_cast<std::int32_t>(inPiece);
    }
    return true;
}

bool EncodeConfigFile(const ConfigRecord* records, std::int32_t count, unsigned char* out, std::size_t outSize) {
    // The sign is tested before ConfigFileSize is called, which would treat a negative count as 0.
    if (count < 0 || (count > 0 && !records) || !out || outSize < ConfigFileSize(count)) return false;
    MemorySink memory{out, 0};
    return WriteConfigFile(records, count, ConfigByteSink{&memory, WriteMemory});
}

ConfigFileStatus DecodeConfigFile(const unsigned char* data, std::size_t size,
                                  ConfigRecord** records, std::int32_t* count,
                                  ConfigAllocateFn allocate) {
    // Null data becomes an empty source, so the header check answers NotConfigFile without reading
    // through the pointer.
    MemorySource memory{data, data ? size : 0, 0};
    return ReadConfigFile(ConfigByteSource{&memory, ReadMemory, memory.size}, records, count, allocate);
}
