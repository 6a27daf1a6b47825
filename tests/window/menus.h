// The program's menus as they stand: the items of the menu bar and of its popups, or of an open
// popup menu (the system menu, the quick-pick popup), with their texts, command IDs and states.
// Under Wine no menu call accepts another process's menu handle and oleacc makes no objects of
// menus, so the items are read in vornak.exe's own thread: by the hook library menu_reader.dll
// beside this program (menu_reader/menu_reader.cpp), which the read installs on that thread
// for its length and which answers a posted message, in the program's loop, a dialog's or an
// open menu's. A read is bounded like every wait: a thread that takes no messages fails it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/window/wait.h"

struct MenuItem {
    std::string text;  // in the ANSI code page, "&" marks included; empty for a separator
    UINT id = 0;       // the command ID; 0 for a separator
    UINT state = 0;    // MFS_ bits as the program's menu holds them
    bool separator = false;
    bool greyed = false;   // MFS_GRAYED: shown grey, and cannot be chosen (never a separator)
    bool checked = false;  // MFS_CHECKED (never a separator)
    std::vector<MenuItem> items;  // the items of its popup; none for a command
    bool isPopup = false;
};

// The items of `menu`, a menu of the thread of `window` (any window of vornak.exe's thread),
// with their popups' items.
[[nodiscard]] ::testing::AssertionResult ReadMenu(HWND window, HMENU menu, std::vector<MenuItem>* items,
                                                  DWORD timeoutMs = kDefaultWaitMs);
// The menu bar of `window`: each top-level item with its popup's items.
[[nodiscard]] ::testing::AssertionResult ReadMenuBar(HWND window, std::vector<MenuItem>* items);
// The popup menu open in the process (FindMenuPopup): the system menu, a popup of the menu bar
// or one of TrackPopupMenu's, with the states that its opening gave its items.
[[nodiscard]] ::testing::AssertionResult ReadOpenPopupMenu(DWORD processId, std::vector<MenuItem>* items);

// The item with this text ("&File", then "&Save Configuration List") among `items`, or null.
const MenuItem* FindMenuItem(const std::vector<MenuItem>& items, const std::string& text);
// The items one line each, a popup's items indented beneath it: "&Save Configuration List (id
// 40003) greyed checked".
std::string Describe(const std::vector<MenuItem>& items);
