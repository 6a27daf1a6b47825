// The named accessible objects of the main window's controls, as a reader in the program's own
// process holds them: it gets the program's object itself, not a proxy, so the object's
// reference count is what the program keeps plus what the reader holds. When a control ends, the
// program lets go of all it kept (its own reference, and through the disconnection the lock and
// the stub's), and the reader's release is the last.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "res/resource.h"
#include "res/row_control_ids.h"
#include "ui/platform.h"

namespace {

// The row controls named through their object, with the end of each name ("Row N ...").
struct NamedColumn {
    int RowControlIds::*id;
    const char* name;
};
const NamedColumn kNamedColumns[] = {
    {&RowControlIds::rollCheck, "roll"},          {&RowControlIds::addCheck, "add together"},
    {&RowControlIds::countSpin, "count up-down"}, {&RowControlIds::sidesSpin, "sides up-down"},
    {&RowControlIds::sidesPick, "die sizes"},     {&RowControlIds::modifierSpin, "modifier up-down"},
    {&RowControlIds::copy, "copy"},
};

struct HeldObject {
    std::string name;
    IAccessible* object;
};

std::string NameOf(IAccessible* object) {
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    if (FAILED(object->get_accName(self, &name)) || !name) return "(no name)";
    std::string narrow;
    for (const wchar_t* c = name; *c; ++c) narrow += static_cast<char>(*c < 128 ? *c : '?');
    SysFreeString(name);
    return narrow;
}

TEST(NamedObjectTest, ControlsEndLettingGoOfEveryReferenceOfTheProgramsOwn) {
    appInstance = GetModuleHandleA(nullptr);
    InitCommonControls();
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    HWND main = CreateDialogParamA(appInstance, MAKEINTRESOURCEA(IDD_MAIN), nullptr, MainDialogProc, 0);
    ASSERT_NE(main, nullptr) << "no main window";

    std::vector<std::pair<int, std::string>> controls;
    for (int row = 0; row < 6; ++row) {
        for (const NamedColumn& column : kNamedColumns) {
            controls.emplace_back(kRowControlIds[row].*column.id, "Row " + std::to_string(row + 1) + " " + column.name);
        }
    }
    controls.emplace_back(IDC_CONFIG_COMBO, "Configuration");

    std::vector<HeldObject> held;
    for (const auto& [id, name] : controls) {
        SCOPED_TRACE(name);
        HWND control = GetDlgItem(main, id);
        ASSERT_NE(control, nullptr);
        IAccessible* object = nullptr;
        ASSERT_TRUE(SUCCEEDED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                                         reinterpret_cast<void**>(&object))) && object);
        held.push_back({name, object});
        EXPECT_EQ(NameOf(object), name);
        // A proxy would answer for its own count, which says nothing of the program's.
        IUnknown* proxyPart = nullptr;
        EXPECT_EQ(object->QueryInterface(IID_IMultiQI, reinterpret_cast<void**>(&proxyPart)), E_NOINTERFACE)
            << "the reader holds a proxy, not the program's object";
        if (proxyPart) proxyPart->Release();
        // The reader's reference and those the program keeps while the control stands.
        const ULONG whileItStands = object->AddRef();
        object->Release();
        EXPECT_GT(whileItStands, 2u) << "the program keeps no reference of its own: this test cannot see one kept";
    }

    DestroyWindow(main);
    for (const HeldObject& reader : held) {
        EXPECT_EQ(reader.object->Release(), 0u)
            << reader.name << ": the object outlives its control and its last reader";
    }
    // The quit message the window's end posted.
    MSG quit;
    while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    CoUninitialize();
}

}  // namespace
