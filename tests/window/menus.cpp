#include "tests/window/menus.h"

#include "tests/window/controls.h"
#include "tests/window/find_window.h"
#include "tests/window/folders.h"
#include "tests/window/menu_record.h"
#include "tests/window/wide_text.h"

namespace {

UINT ReadMessage() {
    static const UINT message = RegisterWindowMessageA(kMenuReadMessageName);
    return message;
}

// The reader's hook procedure, from the library loaded here once for the whole test program.
HOOKPROC ReaderHook(std::string* why) {
    static const std::string path = TestProgramFolder() + "menu_reader.dll";
    static HMODULE library = LoadLibraryA(path.c_str());
    static HOOKPROC hook = library ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void (*)()>(GetProcAddress(library, "MenuReadHook"))) : nullptr;
    if (!library) *why = "could not load " + path + " (error " + std::to_string(GetLastError()) + ")";
    else if (!hook) *why = path + " has no MenuReadHook";
    return hook;
}

// The block the reader answers in, named after this process; kept for the whole test program.
MenuBlock* Block(std::string* why) {
    static MenuBlock* block = [] {
        const std::string name = kMenuBlockNamePrefix + std::to_string(GetCurrentProcessId());
        HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(MenuBlock),
                                            name.c_str());
        return mapping ? static_cast<MenuBlock*>(MapViewOfFile(mapping, FILE_MAP_WRITE | FILE_MAP_READ, 0, 0,
                                                               sizeof(MenuBlock)))
                       : nullptr;
    }();
    if (!block) *why = "could not make the menu block (error " + std::to_string(GetLastError()) + ")";
    return block;
}

LONG StatusOf(MenuBlock* block) {
    return InterlockedCompareExchange(reinterpret_cast<volatile LONG*>(&block->status), 0, 0);
}

// Rebuilds the tree from the block's items, which list each popup's items right after it.
std::size_t TakeItems(const MenuBlock& block, std::size_t at, std::uint32_t depth, std::vector<MenuItem>* items) {
    while (at < block.itemCount && block.items[at].depth == depth) {
        const MenuItemRecord& record = block.items[at++];
        MenuItem item;
        std::wstring text;
        for (int c = 0; c < kMenuItemTextChars && record.text[c]; ++c) text += static_cast<wchar_t>(record.text[c]);
        item.text = Narrow(text.c_str(), static_cast<int>(text.size()));
        item.separator = (record.type & MFT_SEPARATOR) != 0;
        item.id = item.separator ? 0 : record.id;
        item.state = record.state;
        // A separator can be neither chosen nor ticked; Wine gives it the greyed bits.
        item.greyed = !item.separator && (record.state & MFS_GRAYED) != 0;
        item.checked = !item.separator && (record.state & MFS_CHECKED) != 0;
        item.isPopup = record.isPopup != 0;
        if (item.isPopup) at = TakeItems(block, at, depth + 1, &item.items);
        items->push_back(item);
    }
    return at;
}

}  // namespace

::testing::AssertionResult ReadMenu(HWND window, HMENU menu, std::vector<MenuItem>* items, DWORD timeoutMs) {
    std::string why;
    HOOKPROC hook = ReaderHook(&why);
    MenuBlock* block = hook ? Block(&why) : nullptr;
    if (!block) return ::testing::AssertionFailure() << why;
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    if (!thread) return ::testing::AssertionFailure() << "no window to read a menu through";
    HMODULE library = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(hook), &library);
    HHOOK installed = SetWindowsHookExW(WH_GETMESSAGE, hook, library, thread);
    if (!installed) {
        return ::testing::AssertionFailure() << "could not hook the program's thread " << thread << " (error "
                                             << GetLastError() << ")";
    }
    static std::uint32_t serial = 0;
    block->serial = ++serial;
    block->menu = static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(menu));
    block->answeredSerial = 0;
    InterlockedExchange(reinterpret_cast<volatile LONG*>(&block->status), kMenuReadAsked);
    PostMessageW(window, ReadMessage(), GetCurrentProcessId(), 0);
    const auto answered = WaitUntil(
        [&] { return StatusOf(block) != kMenuReadAsked && block->answeredSerial == serial; }, timeoutMs);
    UnhookWindowsHookEx(installed);
    if (!answered) {
        return ::testing::AssertionFailure() << "vornak.exe did not answer the menu read within " << Seconds(timeoutMs)
                                             << " (its thread takes no messages, or it could not load the reader)";
    }
    switch (StatusOf(block)) {
    case kMenuReadDone: break;
    case kMenuReadNoMenu: return ::testing::AssertionFailure() << "the handle " << menu << " names no menu of the program's";
    default:
        return ::testing::AssertionFailure() << "the menu has more than " << kMenuBlockItems
                                             << " items with its popups' items";
    }
    items->clear();
    TakeItems(*block, 0, 0, items);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ReadMenuBar(HWND window, std::vector<MenuItem>* items) {
    // GetMenu does give another process's menu handle; only the menu calls refuse it.
    HMENU bar = GetMenu(window);
    if (!bar) return ::testing::AssertionFailure() << "the window has no menu bar";
    return ReadMenu(window, bar, items);
}

::testing::AssertionResult ReadOpenPopupMenu(DWORD processId, std::vector<MenuItem>* items) {
    HWND popup = FindMenuPopup(processId);
    if (!popup) return ::testing::AssertionFailure() << "no popup menu is open";
    LRESULT menu = 0;
    if (auto sent = SendTimed(popup, MN_GETHMENU, 0, 0, &menu); !sent) return sent << " asking the open popup its menu";
    if (!menu) return ::testing::AssertionFailure() << "the open popup names no menu";
    return ReadMenu(popup, reinterpret_cast<HMENU>(menu), items);
}

const MenuItem* FindMenuItem(const std::vector<MenuItem>& items, const std::string& text) {
    for (const MenuItem& item : items) {
        if (!item.separator && item.text == text) return &item;
    }
    return nullptr;
}

namespace {

void DescribeInto(const std::vector<MenuItem>& items, int depth, std::string* out) {
    for (const MenuItem& item : items) {
        *out += std::string(2 * depth, ' ');
        if (item.separator) {
            *out += "(separator)\n";
            continue;
        }
        *out += "\"" + item.text + "\"";
        if (!item.isPopup) *out += " (id " + std::to_string(item.id) + ")";
        if (item.greyed) *out += " greyed";
        if (item.checked) *out += " checked";
        *out += "\n";
        DescribeInto(item.items, depth + 1, out);
    }
}

}  // namespace

std::string Describe(const std::vector<MenuItem>& items) {
    std::string out;
    DescribeInto(items, 0, &out);
    return out;
}
