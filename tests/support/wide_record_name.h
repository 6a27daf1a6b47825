// A record's name as a list box of the program shows it: its bytes up to the first NUL (all of
// them when it fills its field), read in the ANSI code page. For the Win32 tests only.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>

#include "config/config_record.h"

inline std::wstring WideName(const ConfigRecord& record) {
    char name[sizeof record.name + 1] = {};
    std::memcpy(name, record.name, sizeof record.name);
    WCHAR wide[64] = {};  // a byte gives at most one UTF-16 unit in an ANSI code page
    static_assert(sizeof name <= 64, "the name field outgrew the buffer");
    MultiByteToWideChar(CP_ACP, 0, name, -1, wide, 64);
    return wide;
}
