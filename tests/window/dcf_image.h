// ".dcf" files as the tests write and expect them: byte images built here from the format itself
// ("DICE", a signed 32-bit little-endian count, 372-byte records), never through the program's
// encoder, so a fault in the encoder cannot hide behind the same fault in the check.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/config_record.h"

// One record: its 36-byte name, then each row's 36-byte label and five 32-bit fields, every byte
// of the text fields as it is (also what follows a NUL).
std::string RecordImage(const ConfigRecord& record);
// The 8-byte header: `magic` (its first 4 bytes) and the count.
std::string HeaderImage(std::int32_t count, const char* magic = "DICE");
// A whole file: the header with the number of records, then the records in order.
std::string FileImage(const std::vector<ConfigRecord>& records);

// Where two images first differ, for a failure message that says more than "not equal".
std::string FirstDifference(const std::string& actual, const std::string& expected);
