#include "config/config_codec.h"

#include <cstdint>
#include <cstring>

// Every integer is put together and taken apart byte by byte, so the file is the same on any
// host byte order and no unaligned or type-punned access is made.
namespace {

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
    return static_cast<std::int32_t>(bits - 0x80000000u) - 0x7FFFFFFF - 1;
}

constexpr std::size_t kRowBlockSize = sizeof(RowSetting);
constexpr std::size_t kRowsOffset = offsetof(ConfigRecord, rows);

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
    for (int r = 0; r < kRowCount; ++r) PutRow(record.rows[r], out + kRowsOffset + r * kRowBlockSize);
}

void GetRecord(const unsigned char* in, ConfigRecord* record) {
    std::memcpy(record->name, in + offsetof(ConfigRecord, name), sizeof record->name);
    for (int r = 0; r < kRowCount; ++r) GetRow(in + kRowsOffset + r * kRowBlockSize, &record->rows[r]);
}

void PutHeader(std::int32_t count, unsigned char* out) {
    std::memcpy(out, kConfigMagic, sizeof kConfigMagic);
    PutInt32(count, out + sizeof kConfigMagic);
}

}  // namespace

std::uint64_t ConfigFileSize(std::int32_t count) {
    const std::uint64_t records = count > 0 ? static_cast<std::uint64_t>(count) : 0;
    return kConfigHeaderSize + records * kConfigRecordSize;  // at most about 8e11: no overflow
}

ConfigFileStatus CheckConfigHeader(const unsigned char* header, std::size_t available,
                                   std::uint64_t fileSize, std::int32_t* count) {
    if (!header || available < sizeof kConfigMagic ||
        std::memcmp(header, kConfigMagic, sizeof kConfigMagic) != 0) {
        return ConfigFileStatus::NotConfigFile;
    }
    if (available < kConfigHeaderSize) return ConfigFileStatus::Damaged;
    const std::int32_t recordCount = GetInt32(header + sizeof kConfigMagic);
    if (recordCount < 0) return ConfigFileStatus::NotConfigFile;
    if (fileSize < ConfigFileSize(recordCount)) return ConfigFileStatus::Damaged;
    *count = recordCount;
    return ConfigFileStatus::Ok;
}

void EncodeConfigHeader(std::int32_t count, unsigned char (&out)[kConfigHeaderSize]) { PutHeader(count, out); }

void EncodeConfigRecord(const ConfigRecord& record, unsigned char (&out)[kConfigRecordSize]) { PutRecord(record, out); }

void DecodeConfigRecord(const unsigned char (&in)[kConfigRecordSize], ConfigRecord* record) { GetRecord(in, record); }

bool EncodeConfigFile(const ConfigRecord* records, std::int32_t count, unsigned char* out, std::size_t outSize) {
    if (count < 0 || (count > 0 && !records) || !out || outSize < ConfigFileSize(count)) return false;
    PutHeader(count, out);
    for (std::int32_t i = 0; i < count; ++i) {
        PutRecord(records[i], out + kConfigHeaderSize + static_cast<std::size_t>(i) * kConfigRecordSize);
    }
    return true;
}

ConfigFileStatus DecodeConfigFile(const unsigned char* data, std::size_t size,
                                  ConfigRecord** records, std::int32_t* count,
                                  ConfigAllocateFn allocate) {
    std::int32_t recordCount = 0;
    const std::size_t headerBytes = size < kConfigHeaderSize ? size : kConfigHeaderSize;
    const ConfigFileStatus status = CheckConfigHeader(data, headerBytes, size, &recordCount);
    if (status != ConfigFileStatus::Ok) return status;

    ConfigRecord* loaded = nullptr;
    if (recordCount > 0) {
        // The size check above means count * 372 fits in size_t, since the data does.
        loaded = static_cast<ConfigRecord*>(allocate(static_cast<std::size_t>(recordCount) * sizeof(ConfigRecord)));
        if (!loaded) return ConfigFileStatus::OutOfMemory;
    }
    for (std::int32_t i = 0; i < recordCount; ++i) {
        GetRecord(data + kConfigHeaderSize + static_cast<std::size_t>(i) * kConfigRecordSize, &loaded[i]);
    }
    *records = loaded;
    *count = recordCount;
    return ConfigFileStatus::Ok;
}
