#include "app/accessible_names.h"

// oleacc.h needs the types of windows.h.
#include <oleacc.h>

#include <new>

#include "app/system_library.h"
#include "res/resource.h"
#include "ui/platform.h"

namespace {

// The two calls of oleacc that the named objects need. oleacc is no KnownDLL, so it is no
// import of the program's (Windows would look for it in the program's folder first): it comes
// from the system folder at the first reader's query, and a program that no reader asks never
// loads it.
struct OleaccCalls {
    decltype(&CreateStdAccessibleObject) createStdAccessibleObject;
    decltype(&LresultFromObject) lresultFromObject;
};

template <typename Call>
bool LookUp(HMODULE library, const char* name, Call* call) {
    *call = reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    return *call != nullptr;
}

// Looked up once, in the window's thread (where every WM_GETOBJECT arrives); null when oleacc or
// one of its calls is missing, and then every control answers for itself, unnamed.
const OleaccCalls* Oleacc() {
    static bool tried = false;
    static OleaccCalls calls = {};
    static const OleaccCalls* found = nullptr;
    if (!tried) {
        tried = true;
        const HMODULE library = LoadSystemLibrary(L"oleacc.dll");
        if (library && LookUp(library, "CreateStdAccessibleObject", &calls.createStdAccessibleObject) &&
            LookUp(library, "LresultFromObject", &calls.lresultFromObject)) {
            found = &calls;
        }
    }
    return found;
}

// One name for each row control, the fields in the order of RowControlIds.
struct RowControlNames {
    const wchar_t *label, *rollCheck, *addCheck, *count, *countSpin, *sides, *sidesSpin, *sidesPick, *modifier,
        *modifierSpin, *results, *copy;
};

constexpr RowControlNames kRowControlNames[kRowCount] = {
    {L"Row 1 label", L"Row 1 roll", L"Row 1 add together", L"Row 1 count", L"Row 1 count up-down", L"Row 1 sides",
     L"Row 1 sides up-down", L"Row 1 die sizes", L"Row 1 modifier", L"Row 1 modifier up-down", L"Row 1 results",
     L"Row 1 copy"},
    {L"Row 2 label", L"Row 2 roll", L"Row 2 add together", L"Row 2 count", L"Row 2 count up-down", L"Row 2 sides",
     L"Row 2 sides up-down", L"Row 2 die sizes", L"Row 2 modifier", L"Row 2 modifier up-down", L"Row 2 results",
     L"Row 2 copy"},
    {L"Row 3 label", L"Row 3 roll", L"Row 3 add together", L"Row 3 count", L"Row 3 count up-down", L"Row 3 sides",
     L"Row 3 sides up-down", L"Row 3 die sizes", L"Row 3 modifier", L"Row 3 modifier up-down", L"Row 3 results",
     L"Row 3 copy"},
    {L"Row 4 label", L"Row 4 roll", L"Row 4 add together", L"Row 4 count", L"Row 4 count up-down", L"Row 4 sides",
     L"Row 4 sides up-down", L"Row 4 die sizes", L"Row 4 modifier", L"Row 4 modifier up-down", L"Row 4 results",
     L"Row 4 copy"},
    {L"Row 5 label", L"Row 5 roll", L"Row 5 add together", L"Row 5 count", L"Row 5 count up-down", L"Row 5 sides",
     L"Row 5 sides up-down", L"Row 5 die sizes", L"Row 5 modifier", L"Row 5 modifier up-down", L"Row 5 results",
     L"Row 5 copy"},
    {L"Row 6 label", L"Row 6 roll", L"Row 6 add together", L"Row 6 count", L"Row 6 count up-down", L"Row 6 sides",
     L"Row 6 sides up-down", L"Row 6 die sizes", L"Row 6 modifier", L"Row 6 modifier up-down", L"Row 6 results",
     L"Row 6 copy"},
};

constexpr wchar_t kConfigComboName[] = L"Configuration";

// An edit is named by a label and keeps its own window procedure: under Wine an edit given a
// procedure of its own garbles typed double-byte characters. Wine's standard objects take a
// label for edits only, so the other controls are named through the object they hand out.
enum class NamedBy { HiddenLabel, AccessibleObject };

struct Column {
    HWND (MainWindowState::*controls)[kRowCount];
    const wchar_t* RowControlNames::*name;
    NamedBy namedBy;
};

constexpr Column kColumns[] = {
    {&MainWindowState::labelEdits, &RowControlNames::label, NamedBy::HiddenLabel},
    {&MainWindowState::rollChecks, &RowControlNames::rollCheck, NamedBy::AccessibleObject},
    {&MainWindowState::addChecks, &RowControlNames::addCheck, NamedBy::AccessibleObject},
    {&MainWindowState::countEdits, &RowControlNames::count, NamedBy::HiddenLabel},
    {&MainWindowState::countSpins, &RowControlNames::countSpin, NamedBy::AccessibleObject},
    {&MainWindowState::sidesEdits, &RowControlNames::sides, NamedBy::HiddenLabel},
    {&MainWindowState::sidesSpins, &RowControlNames::sidesSpin, NamedBy::AccessibleObject},
    {&MainWindowState::sidesPickButtons, &RowControlNames::sidesPick, NamedBy::AccessibleObject},
    {&MainWindowState::modifierEdits, &RowControlNames::modifier, NamedBy::HiddenLabel},
    {&MainWindowState::modifierSpins, &RowControlNames::modifierSpin, NamedBy::AccessibleObject},
    {&MainWindowState::resultsEdits, &RowControlNames::results, NamedBy::HiddenLabel},
    {&MainWindowState::copyButtons, &RowControlNames::copy, NamedBy::AccessibleObject},
};
static_assert(sizeof kColumns / sizeof kColumns[0] == sizeof(RowControlNames) / sizeof(const wchar_t*),
              "every row control has its column");

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// A control's standard accessible object with its own name; every other call goes to the
// standard object as it is.
struct NamedAccessible final : IAccessible {
    NamedAccessible(IAccessible* standardObject, const wchar_t* controlName)
        : standard(standardObject), name(controlName) {}
    NamedAccessible(const NamedAccessible&) = delete;
    NamedAccessible& operator=(const NamedAccessible&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        // Only the interfaces this object is; any other would answer for the standard object.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, IID_IAccessible)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return standard->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return standard->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return standard->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception, UINT* badArgument) override {
        return standard->Invoke(id, iid, locale, flags, parameters, result, exception, badArgument);
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* text) override {
        if (!text || !IsSelf(child)) return standard->get_accName(child, text);
        *text = SysAllocString(name);
        // Without memory for the name the reader gets the standard object's answer.
        return *text ? S_OK : standard->get_accName(child, text);
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override { return standard->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return standard->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return standard->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        return standard->get_accDescription(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        return standard->get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return standard->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* text) override {
        return standard->get_accHelp(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        return standard->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return standard->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return standard->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return standard->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return standard->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override { return standard->accSelect(flags, child); }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
        return standard->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        return standard->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
        return standard->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override { return standard->accDoDefaultAction(child); }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR text) override { return standard->put_accName(child, text); }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return standard->put_accValue(child, value);
    }

private:
    ~NamedAccessible() { standard->Release(); }

    LONG references = 1;
    IAccessible* standard;  // one reference, released with this object
    const wchar_t* name;    // one of the constant names above
};

// What the name subclass keeps for a control. The subclass takes the control's messages in the
// control's own character set and passes them on in it, so the control stays the wide or ANSI
// window the dialog made, and the texts the program sends it and reads from it convert (or not)
// exactly as they did before it was named.
struct NamedControl {
    HWND control;     // null: a free place
    bool wide;        // a wide window: the subclass is a wide procedure
    WNDPROC own;      // the control's own procedure, as the subclass's character set calls it
    WNDPROC ownWide;  // the same procedure, as a wide caller calls it
    const wchar_t* name;
    // The named object handed to every reader, made at the first query and kept until the
    // control ends, when it is disconnected from every reader that still holds it.
    NamedAccessible* object;
    unsigned char leadByte;  // the first byte of a double-byte character typed, until the second
};

// Every named control of the program's one main window, in a table of its own: the subclass
// finds its control here on every message, and a window property would cost a call to the
// window server each time (under Wine, a round trip to the Wine server). Not in the window's
// state record: the controls get their WM_NCDESTROY, which disconnects their objects, after the
// main window's WM_DESTROY has freed that.
constexpr int NamedByObjectPerRow() {
    int count = 0;
    for (const Column& column : kColumns) count += column.namedBy == NamedBy::AccessibleObject ? 1 : 0;
    return count;
}
// Each row's controls named by their object, and the list.
NamedControl namedControls[kRowCount * NamedByObjectPerRow() + 1];

NamedControl* FindNamedControl(HWND control) {
    for (NamedControl& named : namedControls) {
        if (named.control == control) return &named;
    }
    return nullptr;
}

// The answer to WM_GETOBJECT for the client object: the control's named object, handed over by
// LresultFromObject (which keeps its own reference until the asking program takes the object).
// 0 when any step fails, so the control answers for itself.
LRESULT NamedClientObject(NamedControl* named, WPARAM flags) {
    const OleaccCalls* oleacc = Oleacc();
    if (!oleacc) return 0;
    if (!named->object) {
        IAccessible* standard = nullptr;
        if (FAILED(oleacc->createStdAccessibleObject(named->control, OBJID_CLIENT, IID_IAccessible,
                                             reinterpret_cast<void**>(&standard))) ||
            !standard) {
            return 0;
        }
        named->object = new (std::nothrow) NamedAccessible(standard, named->name);
        if (!named->object) {
            standard->Release();
            return 0;
        }
        // The object stays connected, its stub kept, until its control ends and disconnects it
        // (which lets go of this lock too). Were the stub made anew for each reader, the last
        // release of a reader would delete it, and with no other stub of the interface left COM
        // would unregister the interface and wait for the calls on it to end: Wine 8 can miss the
        // end of a call that is just finishing and then waits for ever, with the window's thread.
        CoLockObjectExternal(static_cast<IAccessible*>(named->object), TRUE, FALSE);
    }
    const LRESULT result = oleacc->lresultFromObject(IID_IAccessible, flags, static_cast<IAccessible*>(named->object));
    // A failure comes back as a negative HRESULT.
    return result > 0 ? result : 0;
}

LRESULT PassOn(HWND control, const NamedControl* named, UINT message, WPARAM wParam, LPARAM lParam) {
    return named->wide ? CallWindowProcW(named->own, control, message, wParam, lParam)
                       : CallWindowProcA(named->own, control, message, wParam, lParam);
}

// Under Wine a typed double-byte character reaches an ANSI window procedure as two WM_CHAR
// messages, and the list box takes the two bytes apart: it would no longer find a name by its
// first letter. So on an ANSI control the two bytes go on together, as the one wide character
// they were. (A wide control gets the character whole.)
LRESULT PassOnTypedByte(HWND control, NamedControl* named, WPARAM wParam, LPARAM lParam) {
    const auto byte = static_cast<unsigned char>(wParam);
    if (named->leadByte) {
        const char bytes[2] = {static_cast<char>(named->leadByte), static_cast<char>(byte)};
        named->leadByte = 0;
        wchar_t character = 0;
        if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes, 2, &character, 1) == 1) {
            return CallWindowProcW(named->ownWide, control, WM_CHAR, character, lParam);
        }
        // Not a character: both bytes go on as they came.
        CallWindowProcA(named->own, control, WM_CHAR, static_cast<unsigned char>(bytes[0]), lParam);
    } else if (IsAnsiLeadByte(byte)) {
        named->leadByte = byte;
        return 0;
    }
    return CallWindowProcA(named->own, control, WM_CHAR, wParam, lParam);
}

// Readers that still hold the control's object get "disconnected" from now on instead of
// holding the program's COM shutdown up until they let go; the disconnection also ends the lock
// that kept the object connected.
void ReleaseNamedObject(NamedControl* named) {
    if (!named->object) return;
    CoDisconnectObject(static_cast<IAccessible*>(named->object), 0);
    named->object->Release();
    named->object = nullptr;
}

LRESULT CALLBACK NamedControlProcA(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK NamedControlProcW(HWND control, UINT message, WPARAM wParam, LPARAM lParam);

LRESULT NamedControlMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    NamedControl* named = FindNamedControl(control);
    if (!named) return DefWindowProcW(control, message, wParam, lParam);  // never installed without it
    switch (message) {
    case WM_GETOBJECT:
        // The object ID comes in the low 32 bits, whatever the width of LPARAM.
        if (static_cast<DWORD>(lParam) == static_cast<DWORD>(OBJID_CLIENT)) {
            if (const LRESULT object = NamedClientObject(named, wParam)) return object;
        }
        break;
    case WM_CHAR:
        if (!named->wide) return PassOnTypedByte(control, named, wParam, lParam);
        break;
    case WM_NCDESTROY: {
        // The control ends with its own procedure and its place in the table free.
        const NamedControl ending = *named;
        if (ending.wide) {
            if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC)) == NamedControlProcW) {
                SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ending.own));
            }
        } else if (reinterpret_cast<WNDPROC>(GetWindowLongPtrA(control, GWLP_WNDPROC)) == NamedControlProcA) {
            SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ending.own));
        }
        ReleaseNamedObject(named);
        *named = NamedControl{};
        return PassOn(control, &ending, message, wParam, lParam);
    }
    default:
        break;
    }
    return PassOn(control, named, message, wParam, lParam);
}

LRESULT CALLBACK NamedControlProcA(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    return NamedControlMessage(control, message, wParam, lParam);
}

LRESULT CALLBACK NamedControlProcW(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    return NamedControlMessage(control, message, wParam, lParam);
}

void NameByAccessibleObject(HWND control, const wchar_t* name) {
    if (!control) return;
    NamedControl* named = FindNamedControl(nullptr);
    if (!named) return;  // unnamed, the control stays as it was
    const auto ownWide = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC));
    if (!ownWide) return;
    const bool wide = IsWindowUnicode(control) != FALSE;
    // In the table before the procedure is, since the procedure's first message looks it up.
    *named = NamedControl{control, wide, nullptr, ownWide, name, nullptr, 0};
    named->own = reinterpret_cast<WNDPROC>(
        wide ? SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NamedControlProcW))
             : SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NamedControlProcA)));
    if (!named->own) *named = NamedControl{};
}

// A static text just before an edit in z-order is the edit's name, shown or not. This one is
// hidden, has no tab stop and starts no group, so the window shows, tabs and steps with the
// arrow keys as before; it lies over its edit for a reader that asks where it is.
void NameByHiddenLabel(HWND dialog, HWND edit, const wchar_t* name) {
    if (!edit) return;
    RECT place = {};
    GetWindowRect(edit, &place);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    HWND label = CreateWindowExW(WS_EX_NOPARENTNOTIFY, L"Static", name, WS_CHILD | SS_LEFT, place.left, place.top,
                                 place.right - place.left, place.bottom - place.top, dialog,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(-1)), appInstance, nullptr);
    if (!label) return;
    HWND before = GetWindow(edit, GW_HWNDPREV);
    if (before == label) return;
    SetWindowPos(label, before ? before : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
}

}  // namespace

void NameMainWindowControls(HWND dialog, const MainWindowState* state) {
    for (int r = 0; r < kRowCount; ++r) {
        for (const Column& column : kColumns) {
            HWND control = (state->*column.controls)[r];
            const wchar_t* name = kRowControlNames[r].*column.name;
            if (column.namedBy == NamedBy::HiddenLabel) {
                NameByHiddenLabel(dialog, control, name);
            } else {
                NameByAccessibleObject(control, name);
            }
        }
    }
    NameByAccessibleObject(GetDlgItem(dialog, IDC_CONFIG_COMBO), kConfigComboName);
}
