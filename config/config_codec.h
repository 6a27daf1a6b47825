// The ".dcf" file format: "DICE", a signed 32-bit little-endian record count N, then N
// 372-byte records. Window-free: the file commands, the tests and the fuzzer all go through
// ReadConfigFile and WriteConfigFile.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/config_list.h"
#include "config/config_record.h"

constexpr std::size_t kConfigHeaderSize = 8;
constexpr char kConfigMagic[4] = {'D', 'I', 'C', 'E'};

enum class ConfigFileStatus {
    Ok,
    NotConfigFile,  // no "DICE" magic, or a negative count
    Damaged,        // fewer bytes than the header's count needs
    OutOfMemory,
};

// Bytes a file of `count` records takes (count >= 0).
std::uint64_t ConfigFileSize(std::int32_t count);

// Checks the header (the first min(8, available) bytes) against the whole file's size, with no
// arithmetic that can overflow. On Ok, *count holds N.
ConfigFileStatus CheckConfigHeader(const unsigned char* header, std::size_t available,
                                   std::uint64_t fileSize, std::int32_t* count);

void EncodeConfigHeader(std::int32_t count, unsigned char (&out)[kConfigHeaderSize]);
void EncodeConfigRecord(const ConfigRecord& record, unsigned char (&out)[kConfigRecordSize]);

// Where a file's bytes come from: read() copies up to `bytes` bytes into `into` and returns how
// many it copied (fewer only at the end of the file); `size` is the file's length as reported.
struct ConfigByteSource {
    void* context;
    std::size_t (*read)(void* context, unsigned char* into, std::size_t bytes);
    std::uint64_t size;
};

// Where a file's bytes go: write() takes all `size` bytes or returns false.
struct ConfigByteSink {
    void* context;
    bool (*write)(void* context, const unsigned char* bytes, std::size_t size);
};

// Reads and checks a whole file into a new array (null for N = 0): the header against `size`,
// the N x 372 bytes against what the address space can hold (OutOfMemory), the allocation, and
// a file that gives fewer bytes than its size promised (Damaged). On any status but Ok nothing is
// allocated and *records and *count are untouched.
ConfigFileStatus ReadConfigFile(const ConfigByteSource& source, ConfigRecord** records, std::int32_t* count,
                                ConfigAllocateFn allocate = DefaultConfigAllocate,
                                ConfigFreeFn release = DefaultConfigFree);

// The whole file for `count` records, in pieces; false when count is negative or the sink
// refused a piece (what it took by then is all it gets).
bool WriteConfigFile(const ConfigRecord* records, std::int32_t count, const ConfigByteSink& sink);

// The same two over memory. Encode: false (out untouched) when count is negative or out holds
// fewer than ConfigFileSize(count) bytes.
bool EncodeConfigFile(const ConfigRecord* records, std::int32_t count, unsigned char* out, std::size_t outSize);
ConfigFileStatus DecodeConfigFile(const unsigned char* data, std::size_t size,
                                  ConfigRecord** records, std::int32_t* count,
                                  ConfigAllocateFn allocate = DefaultConfigAllocate);
