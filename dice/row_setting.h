// One dice row as the window shows it and a configuration stores it.
// The layout is also the configuration file's record layout, so it is fixed to the byte.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kRowCount = 6;
constexpr int kLabelFieldSize = 36;  // bytes of the label field
constexpr int kLabelMaxChars = 31;   // characters the window takes into a label

struct RowSetting {
    char label[kLabelFieldSize];  // NUL-terminated text; bytes after the NUL mean nothing
    std::int32_t rollEnabled;     // 1 when the Roll box is ticked, else 0
    std::int32_t addTogether;     // 1 when the Add box is ticked, else 0
    std::int32_t count;
    std::int32_t sides;
    std::int32_t modifier;
};

static_assert(sizeof(RowSetting) == 56, "RowSetting is a 56-byte block on disk");
static_assert(offsetof(RowSetting, label) == 0, "RowSetting layout");
static_assert(offsetof(RowSetting, rollEnabled) == 36, "RowSetting layout");
static_assert(offsetof(RowSetting, addTogether) == 40, "RowSetting layout");
static_assert(offsetof(RowSetting, count) == 44, "RowSetting layout");
static_assert(offsetof(RowSetting, sides) == 48, "RowSetting layout");
static_assert(offsetof(RowSetting, modifier) == 52, "RowSetting layout");
