// The block in which the menu reader (menu_reader/menu_reader.cpp, a hook library that runs in
// vornak.exe's process) hands a menu's items to the window tests (menus.cpp): one fixed layout,
// shared memory of one read at a time, named after the test program's process.
#pragma once

#include <cstdint>

constexpr char kMenuReadMessageName[] = "VornakTests.ReadMenu";
// The block's name is this followed by the test program's process id in decimal.
constexpr char kMenuBlockNamePrefix[] = "Local\\VornakTests.MenuBlock.";

constexpr int kMenuBlockItems = 128;
constexpr int kMenuItemTextChars = 96;

// Where a read stands; the reader writes it last, once the items are in place.
enum MenuReadStatus : std::int32_t {
    kMenuReadAsked = 0,
    kMenuReadDone = 1,
    kMenuReadNoMenu = 2,       // the handle names no menu of the program's
    kMenuReadTooManyItems = 3  // more than kMenuBlockItems, popups' items included
};

// One item, in the order of the menu, each popup's items right after it, one level deeper.
struct MenuItemRecord {
    std::uint32_t id;     // command ID
    std::uint32_t type;   // MFT_ bits (MFT_SEPARATOR, ...)
    std::uint32_t state;  // MFS_ bits (MFS_GRAYED, MFS_CHECKED, ...)
    std::uint32_t depth;  // 0 for an item of the menu read, 1 for an item of one of its popups, ...
    std::uint32_t isPopup;
    char16_t text[kMenuItemTextChars];  // UTF-16, cut to fit and ended by a 0
};

struct MenuBlock {
    // Asked by the test program.
    std::uint32_t serial;  // told back in `answeredSerial`
    std::uint32_t menu;    // the menu's handle (a menu handle's value fits in 32 bits)
    // Answered by the reader.
    std::uint32_t answeredSerial;
    std::int32_t status;   // MenuReadStatus
    std::uint32_t itemCount;
    MenuItemRecord items[kMenuBlockItems];
};

static_assert(sizeof(MenuItemRecord) == 5 * 4 + 2 * kMenuItemTextChars, "MenuItemRecord has no padding");
static_assert(sizeof(MenuBlock) == 5 * 4 + kMenuBlockItems * sizeof(MenuItemRecord), "MenuBlock has no padding");
