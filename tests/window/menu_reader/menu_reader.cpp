// The window tests' menu reader. Under Wine no menu call accepts another process's menu handle,
// and oleacc has no objects for menus; a hook procedure runs in the program's own thread, where
// the menu calls work. The test program installs MenuReadHook (WH_GETMESSAGE) on vornak.exe's
// thread and posts kMenuReadMessageName to one of its windows; when that thread takes the
// message from its queue (in its own loop, a dialog's or an open menu's), the hook reads the
// asked menu into the test program's MenuBlock and drops the message, so the program never sees it.
#include <windows.h>

#include <cstdio>

#include "tests/window/menu_record.h"

namespace {

UINT ReadMessage() {
    static const UINT message = RegisterWindowMessageA(kMenuReadMessageName);
    return message;
}

// Appends the items of `menu` (and of its popups, one level deeper each) from block->itemCount on.
bool AppendItems(HMENU menu, std::uint32_t depth, MenuBlock* block) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (block->itemCount >= static_cast<std::uint32_t>(kMenuBlockItems)) return false;
        MenuItemRecord& item = block->items[block->itemCount++];
        wchar_t text[kMenuItemTextChars] = {};
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = kMenuItemTextChars - 1;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) info = MENUITEMINFOW{};
        item.id = info.wID;
        item.type = info.fType;
        item.state = info.fState;
        item.depth = depth;
        item.isPopup = info.hSubMenu != nullptr;
        for (int c = 0; c < kMenuItemTextChars; ++c) item.text[c] = static_cast<char16_t>(text[c]);
        item.text[kMenuItemTextChars - 1] = 0;
        if (info.hSubMenu && !AppendItems(info.hSubMenu, depth + 1, block)) return false;
    }
    return true;
}

void AnswerRead(DWORD testProcess) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%lu", kMenuBlockNamePrefix, static_cast<unsigned long>(testProcess));
    HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE | FILE_MAP_READ, FALSE, name);
    if (!mapping) return;
    if (auto* block = static_cast<MenuBlock*>(MapViewOfFile(mapping, FILE_MAP_WRITE | FILE_MAP_READ, 0, 0, sizeof(MenuBlock)))) {
        HMENU menu = reinterpret_cast<HMENU>(static_cast<UINT_PTR>(block->menu));
        block->itemCount = 0;
        std::int32_t status = kMenuReadNoMenu;
        if (IsMenu(menu)) status = AppendItems(menu, 0, block) ? kMenuReadDone : kMenuReadTooManyItems;
        block->answeredSerial = block->serial;
        // The status last, seen by the test program only once everything before it is written.
        InterlockedExchange(reinterpret_cast<volatile LONG*>(&block->status), status);
        UnmapViewOfFile(block);
    }
    CloseHandle(mapping);
}

}  // namespace

extern "C" LRESULT CALLBACK MenuReadHook(int code, WPARAM removal, LPARAM message) {
    auto* taken = reinterpret_cast<MSG*>(message);
    // Only as the message leaves the queue: a look at the queue that leaves it there comes first.
    if (code == HC_ACTION && removal == PM_REMOVE && taken->message == ReadMessage()) {
        AnswerRead(static_cast<DWORD>(taken->wParam));
        taken->message = WM_NULL;
    }
    return CallNextHookEx(nullptr, code, removal, message);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
