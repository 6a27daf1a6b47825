// The ".dcf" file format: "DICE", a signed 32-bit little-endian record count N, then N
// 372-byte records. Window-free; the file commands and the fuzzer both go through it.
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
void DecodeConfigRecord(const unsigned char (&in)[kConfigRecordSize], ConfigRecord* record);

// The whole file for `count` records into out; false (out untouched) when count is negative or
// out holds fewer than ConfigFileSize(count) bytes.
bool EncodeConfigFile(const ConfigRecord* records, std::int32_t count, unsigned char* out, std::size_t outSize);

// A whole file in memory to a new record array (null for N = 0). On any status but Ok nothing
// is allocated and *records and *count are not touched.
ConfigFileStatus DecodeConfigFile(const unsigned char* data, std::size_t size,
                                  ConfigRecord** records, std::int32_t* count,
                                  ConfigAllocateFn allocate = DefaultConfigAllocate);
