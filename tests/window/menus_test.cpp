// The harness's menu reader (menus.h) on a menu of this program's own, built with the states the
// program's menus do not use: what it reads of an item is what the menu holds.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/window/menus.h"
#include "tests/window/wait.h"

namespace {

constexpr UINT kPlain = 101, kGreyed = 102, kChecked = 103, kInner = 104;

void AppendItem(HMENU menu, UINT id, const wchar_t* text, UINT state) {
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE;
    info.wID = id;
    info.fState = state;
    info.dwTypeData = const_cast<wchar_t*>(text);
    InsertMenuItemW(menu, GetMenuItemCount(menu), TRUE, &info);
}

// A window with a menu bar of one popup, on a thread of its own that answers its messages (the
// reader's hook runs there, as in vornak.exe's thread), until the window is closed.
struct MenuWindow {
    HANDLE ready = nullptr;
    HANDLE thread = nullptr;
    HWND window = nullptr;
};

DWORD WINAPI MenuWindowThread(void* parameter) {
    auto* made = static_cast<MenuWindow*>(parameter);
    HMENU popup = CreatePopupMenu();
    AppendItem(popup, kPlain, L"&Plain", MFS_ENABLED);
    AppendItem(popup, kGreyed, L"&Greyed", MFS_GRAYED);
    AppendItem(popup, kChecked, L"&Checked", MFS_CHECKED);
    AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
    HMENU inner = CreatePopupMenu();
    AppendItem(inner, kInner, L"Inner \u00e9", MFS_CHECKED | MFS_GRAYED);
    AppendMenuW(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), L"&More");
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), L"&Test");
    made->window = CreateWindowExW(0, L"STATIC", L"menu reader test", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, bar,
                                   nullptr, nullptr);
    SetEvent(made->ready);
    if (!made->window) return 1;
    MSG message;
    while (IsWindow(made->window) && GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_CLOSE && message.hwnd == made->window) DestroyWindow(made->window);
        DispatchMessageW(&message);
    }
    return 0;
}

}  // namespace

TEST(MenuReaderTest, ReadsTextsIdsSeparatorsPopupsAndGreyedAndCheckedStates) {
    MenuWindow made;
    made.ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    made.thread = CreateThread(nullptr, 0, MenuWindowThread, &made, 0, nullptr);
    ASSERT_NE(made.thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(made.ready, kDefaultWaitMs), WAIT_OBJECT_0);
    ASSERT_NE(made.window, nullptr) << "the test window could not be made";

    std::vector<MenuItem> bar;
    const auto read = ReadMenuBar(made.window, &bar);
    PostMessageW(made.window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(made.thread, kDefaultWaitMs), WAIT_OBJECT_0);
    CloseHandle(made.thread);
    CloseHandle(made.ready);
    ASSERT_TRUE(read);

    ASSERT_EQ(bar.size(), 1u) << Describe(bar);
    EXPECT_EQ(bar[0].text, "&Test");
    ASSERT_TRUE(bar[0].isPopup);
    const std::vector<MenuItem>& items = bar[0].items;
    ASSERT_EQ(items.size(), 5u) << Describe(bar);
    struct Expected {
        const char* text;  // null: a separator
        UINT id;
        bool greyed, checked, isPopup;
    };
    const Expected expected[] = {
        {"&Plain", kPlain, false, false, false},     {"&Greyed", kGreyed, true, false, false},
        {"&Checked", kChecked, false, true, false},  {nullptr, 0, false, false, false},
        {"&More", 0, false, false, true},
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE("item " + std::to_string(i + 1) + " of\n" + Describe(bar));
        EXPECT_EQ(items[i].separator, expected[i].text == nullptr);
        if (expected[i].text) {
            EXPECT_EQ(items[i].text, expected[i].text);
        }
        if (!expected[i].isPopup) {
            EXPECT_EQ(items[i].id, expected[i].id);
        }
        EXPECT_EQ(items[i].greyed, expected[i].greyed);
        EXPECT_EQ(items[i].checked, expected[i].checked);
        EXPECT_EQ(items[i].isPopup, expected[i].isPopup);
    }
    ASSERT_EQ(items[4].items.size(), 1u) << Describe(bar);
    const MenuItem& inner = items[4].items[0];
    // The text in the ANSI code page: "é" is one byte in 1252.
    EXPECT_EQ(inner.text.substr(0, 6), "Inner ");
    EXPECT_EQ(inner.id, kInner);
    EXPECT_TRUE(inner.greyed);
    EXPECT_TRUE(inner.checked);
}
