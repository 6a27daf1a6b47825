// The main window, the About box and the Add Configuration dialog as the user gets them: every
// control of their templates, the main window's frame, menu and tab order, the keys and buttons
// that end the About box and the program, and pictures of both windows for the documentation.
#include <windows.h>
// commctrl.h needs the types of windows.h.
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "res/resource.h"
#include "res/row_control_ids.h"
#include "tests/support/split_text.h"
#include "tests/window/harness.h"
#include "tests/window/window_view.h"

namespace {

constexpr const char* kDialogFont = "MS Sans Serif";
constexpr int kDialogFontPoints = 8;
// The ID of a control that has none (IDC_STATIC, -1). A DIALOG template keeps IDs in 16 bits,
// a DIALOGEX template in 32, so IDs are compared in their low 16 bits.
constexpr int kNoId = 0xFFFF;
constexpr int kRowY[kRows] = {18, 32, 47, 61, 75, 89};
// Wine sizes an up-down control to a width of its own, whatever the template says. Without
// UDS_ALIGNLEFT or UDS_ALIGNRIGHT it keeps the template's place; Windows keeps the template's
// width as well. Setting the buddy moves nothing, so the rectangle is compared as it stands.
constexpr int kWineUpDownWidth = 16;

struct ExpectedControl {
    int id;
    const char* className;
    DWORD style;       // beyond WS_CHILD | WS_VISIBLE, which every control has
    const char* text;  // null where the text is checked on its own or means nothing
    int x, y, cx, cy;  // dialog units
};

constexpr DWORD kTextEdit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kNumberEdit = kTextEdit | ES_NUMBER;
constexpr DWORD kUpDown = UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_ARROWKEYS;
constexpr DWORD kPushButton = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kDefaultButton = BS_DEFPUSHBUTTON | WS_TABSTOP;

// The main window's template in template order. The edits show the values the window starts
// with, which is what a template's empty text turns into once the rows are set up.
std::vector<ExpectedControl> MainWindowTemplate() {
    std::vector<ExpectedControl> controls;
    for (int r = 0; r < kRows; ++r) {
        const RowControlIds& ids = kRowControlIds[r];
        const int y = kRowY[r];
        controls.push_back({ids.label, "Edit", kTextEdit, "", 7, y, 58, 12});
        controls.push_back({ids.rollCheck, "Button", BS_AUTOCHECKBOX | BS_LEFTTEXT | WS_TABSTOP, "", 70, y + 2, 8, 8});
        controls.push_back({ids.addCheck, "Button", BS_AUTOCHECKBOX | WS_TABSTOP, "", 89, y + 2, 9, 8});
        controls.push_back({ids.count, "Edit", kNumberEdit, "1", 106, y, 16, 12});
        controls.push_back({ids.sides, "Edit", kNumberEdit, "6", 141, y, 16, 12});
        controls.push_back({ids.modifier, "Edit", kNumberEdit, "0", 186, r == 3 ? 60 : y, 17, 12});
        controls.push_back({ids.results, "Edit", kTextEdit | ES_READONLY, "", 223, y, 121, 12});
        controls.push_back({ids.copy, "Button", kPushButton, "Copy", 347, y, 22, 12});
    }
    controls.push_back({IDC_ROLL, "Button", kDefaultButton, "&Roll", 7, 106, 50, 14});
    controls.push_back({IDC_QUIT, "Button", kPushButton, "&Quit", 57, 106, 50, 14});
    controls.push_back({IDC_CONFIG_COMBO, "ComboBox", CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, "",
                        180, 107, 131, 78});
    controls.push_back({IDC_CONFIG_ADD, "Button", kPushButton, "&Add", 313, 106, 28, 14});
    controls.push_back({IDC_CONFIG_DELETE, "Button", kPushButton, "Delete", 341, 106, 28, 14});
    for (int r = 0; r < kRows; ++r) {
        controls.push_back({kRowControlIds[r].sidesPick, "Button", kPushButton, "...", 165, kRowY[r], 9, 12});
    }
    for (int r = 0; r < kRows; ++r) {
        const RowControlIds& ids = kRowControlIds[r];
        const int y = kRowY[r];
        controls.push_back({ids.countSpin, "msctls_updown32", kUpDown, "Spin1", 121, r == 2 ? 46 : r == 3 ? 60 : y, 9, 12});
        controls.push_back({ids.sidesSpin, "msctls_updown32", kUpDown, "Spin1", 156, y, r == 0 ? 8 : 9, 12});
        controls.push_back({ids.modifierSpin, "msctls_updown32", kUpDown, "Spin1", 202, r == 3 ? 60 : y, 9, 12});
    }
    const ExpectedControl headings[] = {
        {kNoId, "Static", SS_LEFT, "Label", 7, 7, 18, 8},     {kNoId, "Static", SS_LEFT, "Roll", 67, 7, 17, 9},
        {kNoId, "Static", SS_LEFT, "Add", 87, 7, 14, 8},      {kNoId, "Static", SS_LEFT, "Count", 108, 7, 20, 8},
        {kNoId, "Static", SS_LEFT, "Sides", 142, 7, 18, 8},   {kNoId, "Static", SS_LEFT, "Modifier", 185, 7, 26, 8},
        {kNoId, "Static", SS_LEFT, "Results", 224, 7, 24, 8},
    };
    controls.insert(controls.end(), std::begin(headings), std::end(headings));
    for (int r = 0; r < kRows; ++r) {
        controls.push_back({kNoId, "Static", SS_LEFT, "d", 133, kRowY[r] + 2, 8, 8});
        controls.push_back({kNoId, "Static", SS_LEFT, "+", 177, kRowY[r] + 2, 8, 8});
        controls.push_back({kNoId, "Static", SS_LEFT, "=", 215, kRowY[r] + 2, 8, 8});
    }
    controls.push_back({kNoId, "Static", SS_LEFT, "Configuration:", 135, 109, 44, 8});
    return controls;
}

// The tab stops come first in the main window's template (rows, bottom line, "..." buttons);
// their order is the tab order. Up-downs and static texts follow in an order of no consequence.
constexpr std::size_t kMainTabStops = kRows * 8 + 5 + kRows;

RECT Pixels(int x, int y, int cx, int cy) {
    const RECT units = {x, y, cx, cy};
    const RECT px = DialogUnitsToPixels(units, kDialogFont, kDialogFontPoints);
    return RECT{px.left, px.top, px.left + px.right, px.top + px.bottom};
}

std::string Describe(const RECT& r) {
    std::ostringstream out;
    out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ") " << r.right - r.left << "x"
        << r.bottom - r.top;
    return out.str();
}

std::string Hex(DWORD value) {
    std::ostringstream out;
    out << "0x" << std::hex << value;
    return out.str();
}

std::string Describe(const ExpectedControl& c) {
    std::ostringstream out;
    out << c.className << " " << (c.id & 0xFFFF) << (c.text ? std::string(" \"") + c.text + "\"" : std::string())
        << " at " << c.x << "," << c.y;
    return out.str();
}

bool SameClass(const std::string& actual, const char* expected) {
    return _stricmp(actual.c_str(), expected) == 0;
}

// The ways a live control may differ from its template entry, as readable lines; empty when
// it matches. Allowed are only what the platform does to every such control.
std::vector<std::string> Differences(HWND dialog, HWND control, const ExpectedControl& expected) {
    std::vector<std::string> problems;
    const std::string className = ClassNameOf(control);
    const bool isUpDown = SameClass(className, "msctls_updown32");
    const bool isCombo = SameClass(className, "ComboBox");
    const bool isIcon = SameClass(className, "Static") && (expected.style & SS_TYPEMASK) == SS_ICON;

    if ((GetDlgCtrlID(control) & 0xFFFF) != (expected.id & 0xFFFF)) {
        problems.push_back("ID " + std::to_string(GetDlgCtrlID(control) & 0xFFFF));
    }
    if (!SameClass(className, expected.className)) problems.push_back("class " + className);

    DWORD wantStyle = WS_CHILD | WS_VISIBLE | expected.style;
    DWORD wantExStyle = WS_EX_NOPARENTNOTIFY;  // the dialog manager gives it to every control
    // In a DS_3DLOOK dialog the dialog manager draws a border as a sunken client edge.
    if ((wantStyle & WS_BORDER) && (GetWindowLongW(dialog, GWL_STYLE) & DS_3DLOOK)) {
        wantStyle &= ~WS_BORDER;
        wantExStyle |= WS_EX_CLIENTEDGE;
    }
    // A combo box hands its scroll bar style to its drop-down list (checked there).
    if (isCombo) wantStyle &= ~WS_VSCROLL;
    DWORD style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
    // Groups only steer the arrow keys; the dialog manager itself marks the first control.
    style &= ~WS_GROUP;
    wantStyle &= ~WS_GROUP;
    // Without UDS_NOTHOUSANDS Wine's up-down writes -101 as "-,101", which no number reader takes.
    if (isUpDown) style &= ~UDS_NOTHOUSANDS;
    if (style != wantStyle) problems.push_back("style " + Hex(style) + ", expected " + Hex(wantStyle));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(control, GWL_EXSTYLE));
    if (exStyle != wantExStyle) problems.push_back("extended style " + Hex(exStyle) + ", expected " + Hex(wantExStyle));

    if (expected.text) {
        const std::string text = ReadText(control);
        if (text != expected.text) problems.push_back("text \"" + text + "\"");
    }

    const RECT want = Pixels(expected.x, expected.y, expected.cx, expected.cy);
    const RECT have = RectInClient(control, dialog);
    bool placed = have.left == want.left && have.top == want.top;
    if (isIcon) {
        // An icon static takes the size of its icon.
        placed = placed && have.right - have.left == GetSystemMetrics(SM_CXICON) &&
                 have.bottom - have.top == GetSystemMetrics(SM_CYICON);
    } else if (isCombo) {
        // A combo box's height is that of its selection field, set by the font; the template's
        // height is how far the list drops down (checked when it is open).
        placed = placed && have.right == want.right;
    } else if (isUpDown) {
        const int width = have.right - have.left;
        placed = placed && have.bottom == want.bottom && (width == want.right - want.left || width == kWineUpDownWidth);
    } else {
        placed = placed && have.right == want.right && have.bottom == want.bottom;
    }
    if (!placed) problems.push_back("rectangle " + Describe(have) + ", expected " + Describe(want));
    return problems;
}

// The template's controls: every child made visible. A dialog creates its controls in template
// order, each below the ones before. The hidden labels that name the main window's edits for
// screen readers lie between them; AccessibleNamesTest checks those.
std::vector<HWND> ChildrenInTemplateOrder(HWND dialog) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) children.push_back(child);
    }
    return children;
}

std::string Join(const std::vector<std::string>& lines, const char* separator) {
    std::string joined;
    for (const std::string& line : lines) joined += (joined.empty() ? "" : separator) + line;
    return joined;
}

// Checks every control of `dialog` against `expected`. The first `orderedCount` entries must
// stand in that order; the rest are matched to the remaining controls by ID, class and text,
// the nearest to the template's place winning.
void ExpectControlsMatch(HWND dialog, const std::vector<ExpectedControl>& expected, std::size_t orderedCount) {
    const std::vector<HWND> children = ChildrenInTemplateOrder(dialog);
    ASSERT_EQ(children.size(), expected.size()) << "controls in \"" << ReadText(dialog) << "\"";
    for (std::size_t i = 0; i < orderedCount; ++i) {
        const std::vector<std::string> problems = Differences(dialog, children[i], expected[i]);
        EXPECT_TRUE(problems.empty()) << "control " << i + 1 << " should be " << Describe(expected[i]) << ": "
                                      << Join(problems, "; ");
    }
    std::vector<bool> used(children.size(), false);
    for (std::size_t e = orderedCount; e < expected.size(); ++e) {
        const ExpectedControl& want = expected[e];
        const RECT place = Pixels(want.x, want.y, want.cx, want.cy);
        std::size_t best = children.size();
        long bestDistance = 0;
        for (std::size_t c = orderedCount; c < children.size(); ++c) {
            if (used[c] || (GetDlgCtrlID(children[c]) & 0xFFFF) != (want.id & 0xFFFF) ||
                !SameClass(ClassNameOf(children[c]), want.className) || (want.text && ReadText(children[c]) != want.text)) {
                continue;
            }
            const RECT have = RectInClient(children[c], dialog);
            const long distance = std::labs(have.left - place.left) + std::labs(have.top - place.top);
            if (best == children.size() || distance < bestDistance) {
                best = c;
                bestDistance = distance;
            }
        }
        if (best == children.size()) {
            ADD_FAILURE() << "no control like " << Describe(want) << " after the tab stops";
            continue;
        }
        used[best] = true;
        const std::vector<std::string> problems = Differences(dialog, children[best], want);
        EXPECT_TRUE(problems.empty()) << Describe(want) << ": " << Join(problems, "; ");
    }
}

// The client area's top-left corner in screen coordinates.
POINT ClientOrigin(HWND window) {
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    return origin;
}

SIZE ClientSize(HWND window) {
    RECT client = {};
    GetClientRect(window, &client);
    return SIZE{client.right, client.bottom};
}

// A modal dialog of the program: caption, owner, styles, size and place.
void ExpectModalDialog(HWND dialog, HWND owner, const char* caption, int cx, int cy) {
    EXPECT_EQ(ReadText(dialog), caption);
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), owner) << caption << " is not owned by the main window";
    EXPECT_FALSE(IsWindowEnabled(owner)) << "the main window takes input while " << caption << " is open";
    const DWORD style = static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE));
    const DWORD required = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    EXPECT_EQ(style & required, required) << caption << " style " << Hex(style);
    EXPECT_EQ(style & (DS_CENTER | DS_CENTERMOUSE | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX), 0u)
        << caption << " style " << Hex(style);
    const RECT size = Pixels(0, 0, cx, cy);
    EXPECT_EQ(ClientSize(dialog).cx, size.right) << caption << " client width";
    EXPECT_EQ(ClientSize(dialog).cy, size.bottom) << caption << " client height";
    // Template position 0,0 without a centring style puts the dialog's client area (its frame
    // sits around it) at the owner's client origin.
    const POINT origin = ClientOrigin(dialog);
    const POINT ownerOrigin = ClientOrigin(owner);
    EXPECT_EQ(origin.x, ownerOrigin.x) << caption << " client origin";
    EXPECT_EQ(origin.y, ownerOrigin.y) << caption << " client origin";
}

bool StillRuns(const VornakProcess& process) {
    return WaitForSingleObject(process.info.hProcess, 0) == WAIT_TIMEOUT;
}

using MainWindowTest = VornakTest;

// ---------------------------------------------------------------------------------------------

TEST_F(MainWindowTest, EveryControlMatchesTheTemplate) {
    ExpectControlsMatch(Main(), MainWindowTemplate(), kMainTabStops);
}

// The drop-down list of the configuration box: it reaches down to the template's height (less
// what a whole number of items leaves over) and scrolls when the names do not fit.
TEST_F(MainWindowTest, ConfigurationListDropsToTheTemplateHeightAndScrolls) {
    HWND combo = Control(IDC_CONFIG_COMBO);
    ASSERT_NE(combo, nullptr);
    // More names than fit; the program keeps no record of these and is ended after the test.
    for (int i = 0; i < 30; ++i) {
        const std::wstring name = L"name " + std::to_wstring(100 + i);
        ASSERT_TRUE(SendTimed(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str())));
    }
    ASSERT_TRUE(SendTimed(combo, CB_SHOWDROPDOWN, TRUE, 0));
    HWND list = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (list = FindTopLevelWindow(Pid(), "ComboLBox")) != nullptr; }))
        << "the configuration list did not drop down within 10 s";
    EXPECT_NE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL, 0) << "the drop-down list has no scroll bar";
    const RECT field = RectInClient(combo, Main());
    const RECT dropped = RectInClient(list, Main());
    const RECT want = Pixels(180, 107, 131, 78);
    LRESULT itemHeight = 0;
    EXPECT_TRUE(SendTimed(combo, CB_GETITEMHEIGHT, 0, 0, &itemHeight));
    EXPECT_EQ(dropped.top, field.bottom) << "the list does not start below the field";
    EXPECT_LE(dropped.bottom, want.bottom) << "list " << Describe(dropped) << ", template " << Describe(want);
    EXPECT_GT(dropped.bottom, want.bottom - static_cast<long>(itemHeight) - 4)
        << "list " << Describe(dropped) << ", template " << Describe(want);
    EXPECT_TRUE(SendTimed(combo, CB_SHOWDROPDOWN, FALSE, 0));
}

TEST_F(MainWindowTest, IsCaptionedVornakAtTheScreenCornerWithAFixedSize) {
    EXPECT_EQ(ReadText(Main()), "Vornak");
    EXPECT_EQ(GetWindow(Main(), GW_OWNER), nullptr) << "the main window has an owner";
    RECT frame = {};
    GetWindowRect(Main(), &frame);
    EXPECT_EQ(frame.left, 0) << "the window does not open at the screen's left edge";
    EXPECT_EQ(frame.top, 0) << "the window does not open at the screen's top edge";
    const RECT size = Pixels(0, 0, 380, 127);
    EXPECT_EQ(ClientSize(Main()).cx, size.right) << "client width";
    EXPECT_EQ(ClientSize(Main()).cy, size.bottom) << "client height";

    const DWORD style = static_cast<DWORD>(GetWindowLongW(Main(), GWL_STYLE));
    const DWORD required = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT | DS_3DLOOK;
    EXPECT_EQ(style & required, required) << "style " << Hex(style);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX | WS_POPUP | WS_CHILD | DS_CENTER), 0u) << "style " << Hex(style);
    EXPECT_NE(GetWindowLongW(Main(), GWL_EXSTYLE) & WS_EX_NOPARENTNOTIFY, 0);
    EXPECT_NE(GetMenu(Main()), nullptr) << "the window has no menu bar";

    // The frame's edges and corners offer no sizing grip to the mouse.
    const LONG midX = (frame.left + frame.right) / 2, midY = (frame.top + frame.bottom) / 2;
    const POINT edges[] = {{frame.left, midY},      {frame.right - 1, midY},       {midX, frame.top},
                           {midX, frame.bottom - 1}, {frame.left, frame.top},       {frame.right - 1, frame.top},
                           {frame.left, frame.bottom - 1}, {frame.right - 1, frame.bottom - 1}};
    for (const POINT& at : edges) {
        LRESULT hit = 0;
        ASSERT_TRUE(SendTimed(Main(), WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y), &hit));
        EXPECT_FALSE(hit >= HTLEFT && hit <= HTBOTTOMRIGHT) << "the frame at " << at.x << "," << at.y
                                                          << " is a sizing grip (hit test " << hit << ")";
    }

    // Roll is the default button, which Enter presses.
    LRESULT defaultId = 0;
    ASSERT_TRUE(SendTimed(Main(), DM_GETDEFID, 0, 0, &defaultId));
    EXPECT_EQ(HIWORD(defaultId), DC_HASDEFID);
    EXPECT_EQ(LOWORD(defaultId), IDC_ROLL);
}

// The system menu, driven by its keys as a user would (Alt+Space, then an item's letter): Size
// and Maximize do nothing, Minimize minimises. GetSystemMenu does not reach another process's
// window, so the menu's items are judged by what choosing them does.
TEST_F(MainWindowTest, SystemMenuMinimisesButNeitherSizesNorMaximises) {
    RECT before = {};
    GetWindowRect(Main(), &before);
    auto chooseFromSystemMenu = [&](UINT letter, const char* item) {
        PostAltKey(Main(), VK_SPACE);
        ASSERT_TRUE(WaitForMenuPopup(Pid())) << "Alt+Space opened no system menu before choosing " << item;
        PostKey(Main(), letter);
        ASSERT_TRUE(WaitForMenuPopupGone(Pid())) << "the system menu stayed open after choosing " << item;
        ASSERT_TRUE(WaitUntil([&] { return (GuiThreadInfoOf(Main()).flags & GUI_INMENUMODE) == 0; }))
            << "the window stayed in menu mode after choosing " << item;
    };
    chooseFromSystemMenu('X', "Maximize");
    chooseFromSystemMenu('S', "Size");
    // The next menu opens only once the commands of the choices above are handled.
    PostAltKey(Main(), VK_SPACE);
    ASSERT_TRUE(WaitForMenuPopup(Pid())) << "the system menu did not open again"
                                                << ((GuiThreadInfoOf(Main()).flags & GUI_INMOVESIZE)
                                                        ? " (the window is being sized)"
                                                        : "");
    EXPECT_FALSE(IsZoomed(Main())) << "Maximize maximised the window";
    EXPECT_EQ(GuiThreadInfoOf(Main()).flags & GUI_INMOVESIZE, 0u) << "Size started sizing the window";
    RECT after = {};
    GetWindowRect(Main(), &after);
    EXPECT_TRUE(EqualRect(&before, &after) != FALSE) << "the window moved from " << Describe(before) << " to "
                                                     << Describe(after);
    PostKey(Main(), 'N');
    EXPECT_TRUE(WaitUntil([&] { return IsIconic(Main()) != FALSE; })) << "Minimize did not minimise the window";
}

// GetMenu gives another process's menu handle, but no menu call accepts it under Wine
// (GetMenuItemCount gives -1, GetMenuItemInfo and GetMenuString fail with
// ERROR_INVALID_MENU_HANDLE). So the texts and IDs are read from the program file's menu
// resource, and the live menu bar is driven by its keys below and in ProgramEndTest.
TEST(MainMenuTest, MenuResourceHoldsTheItemsWithTheirCommandIds) {
    const std::string exe = TestProgramFolder() + "vornak.exe";
    HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << "could not open " << exe << " for its resources";
    HMENU menu = LoadMenuA(module, MAKEINTRESOURCEA(IDR_MAIN_MENU));
    ASSERT_NE(menu, nullptr) << "vornak.exe has no menu " << IDR_MAIN_MENU;

    struct Item {
        const char* text;  // null for a separator
        UINT id;
    };
    struct Popup {
        const char* text;
        std::vector<Item> items;
    };
    const std::vector<Popup> expected = {
        {"&File",
         {{"&New Configuration List", IDM_NEW_LIST},
          {"&Load Configuration List", IDM_LOAD_LIST},
          {"&Save Configuration List", IDM_SAVE_LIST},
          {nullptr, 0},
          {"E&xit", IDM_EXIT}}},
        {"&Help", {{"&About", IDM_ABOUT}}},
    };
    auto readItem = [](HMENU from, int position, std::string* text, UINT* id, UINT* type, HMENU* sub) {
        char buffer[128] = {};
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING | MIIM_SUBMENU;
        info.dwTypeData = buffer;
        info.cch = sizeof buffer;
        const bool read = GetMenuItemInfoA(from, static_cast<UINT>(position), TRUE, &info) != FALSE;
        *text = buffer;
        *id = info.wID;
        *type = info.fType;
        *sub = info.hSubMenu;
        return read;
    };
    ASSERT_EQ(GetMenuItemCount(menu), static_cast<int>(expected.size()));
    for (std::size_t p = 0; p < expected.size(); ++p) {
        std::string text;
        UINT id = 0, type = 0;
        HMENU sub = nullptr;
        ASSERT_TRUE(readItem(menu, static_cast<int>(p), &text, &id, &type, &sub));
        EXPECT_EQ(text, expected[p].text);
        ASSERT_NE(sub, nullptr) << text << " opens no popup";
        ASSERT_EQ(GetMenuItemCount(sub), static_cast<int>(expected[p].items.size())) << "items of " << text;
        for (std::size_t i = 0; i < expected[p].items.size(); ++i) {
            const Item& want = expected[p].items[i];
            std::string itemText;
            UINT itemId = 0, itemType = 0;
            HMENU itemSub = nullptr;
            ASSERT_TRUE(readItem(sub, static_cast<int>(i), &itemText, &itemId, &itemType, &itemSub));
            SCOPED_TRACE(std::string(expected[p].text) + " item " + std::to_string(i + 1));
            EXPECT_EQ(itemSub, nullptr);
            if (!want.text) {
                EXPECT_NE(itemType & MFT_SEPARATOR, 0u) << "not a separator: " << itemText;
            } else {
                EXPECT_EQ(itemType & MFT_SEPARATOR, 0u);
                EXPECT_EQ(itemText, want.text);
                EXPECT_EQ(itemId, want.id) << itemText;
            }
        }
    }
    DestroyMenu(menu);
    FreeLibrary(module);
}

TEST_F(MainWindowTest, MenuBarOpensByItsKeysAndHelpAboutOpensTheAboutBox) {
    PostAltKey(Main(), 'F');
    ASSERT_TRUE(WaitForMenuPopup(Pid())) << "Alt+F opened no File menu";
    PostKey(Main(), VK_ESCAPE);
    PostKey(Main(), VK_ESCAPE);
    ASSERT_TRUE(WaitForMenuPopupGone(Pid())) << "Escape did not close the File menu";
    ASSERT_TRUE(WaitUntil([&] { return (GuiThreadInfoOf(Main()).flags & GUI_INMENUMODE) == 0; }))
        << "the window stayed in menu mode after two Escapes";
    EXPECT_EQ(CountTopLevelWindows(Pid()), 1) << "the File menu left a window behind";

    PostAltKey(Main(), 'H');
    ASSERT_TRUE(WaitForMenuPopup(Pid())) << "Alt+H opened no Help menu";
    PostKey(Main(), 'A');
    HWND about = nullptr;
    ASSERT_TRUE(WaitForDialog(Pid(), "About Vornak", &about)) << "after Help > About (Alt+H, A)";
    EXPECT_EQ(GetWindow(about, GW_OWNER), Main());
}

// Tab from the first control walks every tab stop once in template order (each row, then Roll,
// Quit, the configuration box, Add and Delete, then the six "..." buttons) and comes back to
// the first; the up-down controls and static texts are never visited. Real Tab presses go to
// the focused control; the focus is read from the program's GUI thread.
TEST_F(MainWindowTest, TabVisitsTheTabStopsInTemplateOrder) {
    const std::vector<ExpectedControl> controls = MainWindowTemplate();
    std::vector<int> expected;
    for (std::size_t i = 1; i < kMainTabStops; ++i) expected.push_back(controls[i].id);
    expected.push_back(controls[0].id);

    ASSERT_TRUE(FocusControl(Main(), controls[0].id));
    std::vector<int> visited;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const int from = visited.empty() ? controls[0].id : visited.back();
        int reached = 0;
        ASSERT_TRUE(PressTab(Main(), &reached)) << "from control " << from;
        ASSERT_NE(reached, 0) << "Tab from control " << from << " moved the focus out of the main window";
        visited.push_back(reached);
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (visited[i] != expected[i]) {
            ADD_FAILURE() << "Tab press " << i + 1 << " reached control " << visited[i] << " where the template order has "
                          << expected[i];
            break;
        }
    }
}

TEST_F(MainWindowTest, EscapeDoesNothing) {
    std::vector<std::string> before;
    for (HWND child : ChildrenInTemplateOrder(Main())) before.push_back(ReadText(child));
    const bool rollTicked = IsChecked(Control(IDC_ROLL_CHECK_1));
    for (const int id : {IDC_LABEL_1, IDC_ROLL}) {
        SCOPED_TRACE("Escape on control " + std::to_string(id));
        ASSERT_TRUE(FocusControl(Main(), id));
        HWND focus = FocusedWindow(Main());
        PostKey(focus, VK_ESCAPE);
        // Posted keys are handled in order: once the Tab has moved the focus, Escape is done.
        PostKey(focus, VK_TAB);
        ASSERT_TRUE(WaitUntil([&] { return FocusedWindow(Main()) != focus; }))
            << "the program did not get to the Tab after Escape";
        EXPECT_TRUE(StillRuns(process_)) << "Escape ended the program";
        EXPECT_TRUE(IsWindowVisible(Main()) != FALSE) << "Escape hid the main window";
        EXPECT_EQ(CountTopLevelWindows(Pid()), 1) << "Escape opened a window";
    }
    std::vector<std::string> after;
    for (HWND child : ChildrenInTemplateOrder(Main())) after.push_back(ReadText(child));
    EXPECT_EQ(after, before) << "Escape changed a control's text";
    EXPECT_EQ(IsChecked(Control(IDC_ROLL_CHECK_1)), rollTicked);
}

TEST_F(MainWindowTest, AboutBoxEndsByOkEnterEscapeAndTheCloseBox) {
    struct Way {
        const char* name;
        void (*press)(HWND about);
    };
    const Way ways[] = {
        {"the OK button", [](HWND about) { PostButtonClick(about, IDOK); }},
        {"Enter", [](HWND about) { PostKey(FocusedWindow(about) ? FocusedWindow(about) : about, VK_RETURN); }},
        {"Escape", [](HWND about) { PostKey(FocusedWindow(about) ? FocusedWindow(about) : about, VK_ESCAPE); }},
        // What a click on the close box sends.
        {"the close box", [](HWND about) { PostMessageW(about, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(std::string("ending the About box with ") + way.name);
        PostMenuCommand(Main(), IDM_ABOUT);
        HWND about = nullptr;
        ASSERT_TRUE(WaitForDialog(Pid(), "About Vornak", &about)) << "after Help > About";
        // Keys go where the focus is, so wait until the box has taken it.
        ASSERT_TRUE(WaitUntil([&] { return GetAncestor(FocusedWindow(about), GA_ROOT) == about; }))
            << "the About box did not take the keyboard focus";
        way.press(about);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(about); })) << "the About box stayed open after " << way.name;
        EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(Main()) != FALSE; })) << "the main window stays disabled";
        EXPECT_TRUE(StillRuns(process_)) << way.name << " in the About box ended the program";
        EXPECT_EQ(CountTopLevelWindows(Pid()), 1);
    }
}

// ---------------------------------------------------------------------------------------------

// What the About box shows beyond its template: the program's icon twice and its text.
void ExpectAboutBoxContent(HWND about) {
    const std::vector<HWND> children = ChildrenInTemplateOrder(about);
    ASSERT_GE(children.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        LRESULT icon = 0;
        EXPECT_TRUE(SendTimed(children[i], STM_GETICON, 0, 0, &icon));
        EXPECT_NE(icon, 0) << "icon " << i + 1 << " of the About box shows no icon";
    }
    std::string text = ReadText(children[2]);
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    const std::vector<std::string> lines = SplitText(text, '\n');
    ASSERT_EQ(lines.size(), 8u) << "About text: \"" << text << "\"";
    EXPECT_EQ(lines[0], "Vornak");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "A gaming utility by");
    EXPECT_NE(lines[3], "") << "the author's name line is empty";
    EXPECT_NE(lines[4], "") << "the author's contact line is empty";
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], "Build: 28 Jan 2000");
}

// The program's modal dialogs: how each is opened, its template (client size and controls in
// template order) and what else it must show.
struct ModalDialog {
    const char* testName;
    const char* caption;
    const char* openedBy;
    void (*open)(HWND mainWindow);
    int cx, cy;  // dialog units
    std::vector<ExpectedControl> controls;
    void (*expectContent)(HWND dialog);  // null when the template says it all
};

void PrintTo(const ModalDialog& dialog, std::ostream* out) { *out << dialog.caption; }

const ModalDialog kModalDialogs[] = {
    {"AboutBox", "About Vornak", "Help > About", [](HWND main) { PostMenuCommand(main, IDM_ABOUT); }, 186, 110,
     {
         {kNoId, "Static", SS_ICON, nullptr, 7, 7, 20, 20},
         {kNoId, "Static", SS_ICON, nullptr, 158, 7, 20, 20},
         {kNoId, "Static", SS_CENTER, nullptr, 54, 7, 78, 76},
         {IDOK, "Button", kDefaultButton, "OK", 67, 89, 50, 14},
     },
     ExpectAboutBoxContent},
    {"AddConfiguration", "Add Configuration", "the Add button",
     [](HWND main) { PostButtonClick(main, IDC_CONFIG_ADD); }, 148, 55,
     {
         {IDOK, "Button", kDefaultButton, "OK", 7, 34, 50, 14},
         {IDCANCEL, "Button", kPushButton, "Cancel", 91, 34, 50, 14},
         {kNoId, "Static", SS_LEFT, "Enter the name of the configuration:", 7, 7, 114, 8},
         {IDC_CONFIG_NAME, "Edit", kTextEdit, "", 7, 16, 134, 14},
     },
     nullptr},
};

class ModalDialogTest : public VornakTest, public ::testing::WithParamInterface<ModalDialog> {};

TEST_P(ModalDialogTest, MatchesItsTemplateAtTheClientOrigin) {
    const ModalDialog& want = GetParam();
    want.open(Main());
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitForDialog(Pid(), want.caption, &dialog)) << "after " << want.openedBy;
    ExpectModalDialog(dialog, Main(), want.caption, want.cx, want.cy);
    ASSERT_NO_FATAL_FAILURE(ExpectControlsMatch(dialog, want.controls, want.controls.size()));
    if (want.expectContent) want.expectContent(dialog);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, ModalDialogTest, ::testing::ValuesIn(kModalDialogs),
                         [](const ::testing::TestParamInfo<ModalDialog>& info) {
                             return std::string(info.param.testName);
                         });

// Pictures for the documentation: the main window with its frame after a roll of two rows, and
// the About box, written to <build>/screenshots.
TEST_F(MainWindowTest, SavesPicturesOfTheMainWindowAndTheAboutBox) {
    const std::string folder = TestProgramFolder() + "..\\screenshots\\";
    SetText(Control(IDC_LABEL_1), "Sword");
    SetText(Control(IDC_COUNT_1), "2");
    SetText(Control(IDC_MODIFIER_1), "3");
    SetText(Control(IDC_LABEL_2), "Fireball");
    SetText(Control(IDC_COUNT_2), "8");
    SetChecked(Control(IDC_ROLL_CHECK_2), true);
    SetChecked(Control(IDC_ADD_CHECK_2), false);
    PostButtonClick(Main(), IDC_ROLL);
    EXPECT_TRUE(WaitUntil([&] { return !ReadText(Control(IDC_RESULTS_1)).empty() && !ReadText(Control(IDC_RESULTS_2)).empty(); }))
        << "Roll filled no Results within 10 s";
    EXPECT_TRUE(SaveWindowPng(Main(), folder + "main-window.png"));

    PostMenuCommand(Main(), IDM_ABOUT);
    HWND about = nullptr;
    ASSERT_TRUE(WaitForDialog(Pid(), "About Vornak", &about)) << "after Help > About";
    EXPECT_TRUE(SaveWindowPng(about, folder + "about-box.png"));
}

// ---------------------------------------------------------------------------------------------

struct EndWay {
    const char* testName;
    const char* name;
    void (*act)(HWND mainWindow, DWORD processId);
};

void PrintTo(const EndWay& way, std::ostream* out) { *out << way.name; }

class ProgramEndTest : public VornakTest, public ::testing::WithParamInterface<EndWay> {};

// Every way of closing ends the process with exit code 0 at once, asking nothing.
TEST_P(ProgramEndTest, EndsWithExitCodeZeroWithoutAQuestion) {
    GetParam().act(Main(), Pid());
    DWORD exitCode = 0;
    if (!WaitForExit(process_, &exitCode)) {
        HWND box = FindMessageBox(Pid());
        FAIL() << "vornak.exe still runs 10 s after " << GetParam().name
               << (box ? ", showing the message box \"" + ReadText(box) + "\"" : std::string());
    }
    EXPECT_EQ(exitCode, 0u) << "exit code after " << GetParam().name;
}

// Every way of closing ends the process without announcing the end to the libraries in it (their
// DLL_PROCESS_DETACH): they would wait there on locks that a thread stopped inside them holds.
// A library loaded into the program from outside, as a screen reader's hook is, sees it.
TEST_P(ProgramEndTest, EndsWithoutTellingItsLibraries) {
    EndProbe probe;
    ASSERT_TRUE(LoadEndProbe(process_, probe));
    GetParam().act(Main(), Pid());
    DWORD exitCode = 0;
    ASSERT_TRUE(WaitForExit(process_, &exitCode)) << "vornak.exe still runs after " << GetParam().name;
    EXPECT_EQ(exitCode, 0u) << "exit code after " << GetParam().name;
    EXPECT_FALSE(LibrariesToldOfEnd(probe)) << "the libraries were told of the end (ExitProcess?) after "
                                            << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ProgramEndTest,
    ::testing::Values(EndWay{"QuitButton", "the Quit button", [](HWND main, DWORD) { PostButtonClick(main, IDC_QUIT); }},
                      EndWay{"FileExit", "File > Exit", [](HWND main, DWORD) { PostMenuCommand(main, IDM_EXIT); }},
                      EndWay{"FileExitByKeys", "File > Exit by its keys (Alt+F, X)",
                             [](HWND main, DWORD pid) {
                                 PostAltKey(main, 'F');
                                 EXPECT_TRUE(WaitForMenuPopup(pid)) << "Alt+F opened no File menu";
                                 PostKey(main, 'X');
                             }},
                      // What a click on the close box sends.
                      EndWay{"CloseBox", "the close box", [](HWND main, DWORD) { PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0); }}),
    [](const ::testing::TestParamInfo<EndWay>& info) { return std::string(info.param.testName); });

}  // namespace
