// Configuration records for the tests of every layer, from one maker, so that the unit tests
// and the window tests mean the same by the record of a seed. Window-free.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "config/config_record.h"

// Writes `text` into a fixed-size text field, cut to the field's size, the rest zero (a text
// that fills the field has no NUL).
inline void PutTextField(char* field, std::size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), text.size() < size ? text.size() : size);
}

// A record of six rows that differ from those of any other seed in every field, with both box
// states in each column and negative modifiers. Every text field is zero after its text, as a
// record the program makes from its window is.
inline ConfigRecord MakeRecord(const std::string& name, int seed) {
    ConfigRecord record;
    std::memset(&record, 0, sizeof record);
    PutTextField(record.name, sizeof record.name, name);
    for (int r = 0; r < kRowCount; ++r) {
        RowSetting& row = record.rows[r];
        PutTextField(row.label, sizeof row.label, "cfg " + std::to_string(seed) + " row " + std::to_string(r + 1));
        row.rollEnabled = (seed + r) % 2 == 0 ? 1 : 0;
        row.addTogether = (seed + r) % 3 != 0 ? 1 : 0;
        row.count = 1 + 3 * seed + r;
        row.sides = 4 + 5 * seed + r;
        row.modifier = (r % 2 ? -1 : 1) * (2 * seed + r);
    }
    return record;
}

// The record with every byte after a text's NUL set to a non-zero pattern of `seed`. Such bytes
// carry no meaning, but a copy that stops at the NUL or skips a field shows up, and a list
// loaded from a file must write them back as they were.
inline ConfigRecord WithFillerAfterText(ConfigRecord record, unsigned char seed) {
    auto fill = [seed](char* field, std::size_t size) {
        const void* nul = std::memchr(field, '\0', size);
        if (!nul) return;
        for (std::size_t i = static_cast<std::size_t>(static_cast<const char*>(nul) - field) + 1; i < size; ++i) {
            field[i] = static_cast<char>((seed + 31 * i) % 255 + 1);
        }
    };
    fill(record.name, sizeof record.name);
    for (RowSetting& row : record.rows) fill(row.label, sizeof row.label);
    return record;
}
