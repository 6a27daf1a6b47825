// A named snapshot of the six dice rows: the same 372-byte layout in memory and on disk.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dice/row_setting.h"

constexpr int kNameFieldSize = 36;  // bytes of the name field
constexpr int kNameMaxChars = 32;   // characters the Add dialog takes into a name

struct ConfigRecord {
    char name[kNameFieldSize];  // NUL-terminated text; bytes after the NUL mean nothing
    RowSetting rows[kRowCount];
};

constexpr std::size_t kConfigRecordSize = 372;
static_assert(sizeof(ConfigRecord) == kConfigRecordSize, "ConfigRecord is a 372-byte record on disk");
static_assert(offsetof(ConfigRecord, name) == 0, "ConfigRecord layout");
static_assert(offsetof(ConfigRecord, rows) == 36, "ConfigRecord layout");
static_assert(offsetof(ConfigRecord, rows) + 5 * sizeof(RowSetting) == 316, "ConfigRecord layout");
