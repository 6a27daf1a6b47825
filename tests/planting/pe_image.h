// What Windows' loader reads of a 32-bit image, read from its file with every offset checked:
// the DllCharacteristics (ASLR, DEP), the imported libraries, the manifest and the load
// configuration.
#pragma once

#include <windows.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

struct PeLoadConfig {
    bool present = false;        // data directory 10 names a record
    DWORD directorySize = 0;     // the data directory's size
    DWORD recordSize = 0;        // the record's own Size field
    WORD dependentLoadFlags = 0;  // at offset 54 of IMAGE_LOAD_CONFIG_DIRECTORY32, when Size covers it
    DWORD securityCookie = 0;    // at offset 60, when Size covers it
};

struct PeImage {
    WORD dllCharacteristics = 0;
    bool hasRelocations = false;   // a base relocation directory and no IMAGE_FILE_RELOCS_STRIPPED
    std::set<std::string> imports;  // the import directory's libraries, lower case
    std::string manifest;          // resource 1 of RT_MANIFEST; empty when none
    PeLoadConfig loadConfig;
    bool checksumValid = false;    // no checksum, or the one the image's bytes give
};

[[nodiscard]] ::testing::AssertionResult ReadPeImage(const std::string& path, PeImage* image);
