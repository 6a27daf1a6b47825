// The reference for the accessibility guards: a bare window that only answers WM_GETOBJECT, with
// a fresh standard client object for each query handed over by LresultFromObject. What a reader's
// queries cost it is what the system's marshalling keeps, with no program code of its own; the
// guards hold vornak.exe to that, measured beside it in the same run. It ends when closed.
// One more standard object stays marshaled from the first query on, answering none: with it a
// stub of the interface is always there, so COM never unregisters the interface when a reader
// lets go of a fresh object. (That unregistration waits for the calls on the interface to end;
// Wine 8 can miss the end of a call that is just finishing and then waits for ever, with the
// window's thread.)
#include <windows.h>
#include <objbase.h>
// oleacc.h needs the types of windows.h.
#include <oleacc.h>

namespace {

// The standard object kept marshaled, and the stream that holds it.
IAccessible* keptObject = nullptr;
IStream* keptStream = nullptr;

void KeepInterfaceRegistered(HWND dialog) {
    // Without it the reads still work; only the unregistration can hang the window.
    if (SUCCEEDED(CreateStdAccessibleObject(dialog, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&keptObject))) &&
        SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &keptStream))) {
        CoMarshalInterface(keptStream, IID_IAccessible, keptObject, MSHCTX_LOCAL, nullptr, MSHLFLAGS_TABLESTRONG);
    }
}

void ReleaseKeptObject() {
    if (keptObject) {
        CoDisconnectObject(keptObject, 0);
        keptObject->Release();
    }
    if (keptStream) keptStream->Release();
}

INT_PTR CALLBACK ReferenceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowTextA(dialog, "Accessible reference");
        return FALSE;
    case WM_GETOBJECT: {
        if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT)) return FALSE;
        // At the first query, as the program locks its objects at theirs: COM's threads start
        // then in both.
        if (!keptObject) KeepInterfaceRegistered(dialog);
        IAccessible* standard = nullptr;
        if (FAILED(CreateStdAccessibleObject(dialog, OBJID_CLIENT, IID_IAccessible,
                                             reinterpret_cast<void**>(&standard))) ||
            !standard) {
            return FALSE;
        }
        const LRESULT result = LresultFromObject(IID_IAccessible, wParam, standard);
        standard->Release();
        if (result <= 0) return FALSE;
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, result);
        return TRUE;
    }
    case WM_CLOSE:
        DestroyWindow(dialog);
        return TRUE;
    case WM_DESTROY:
        ReleaseKeptObject();
        PostQuitMessage(0);
        return TRUE;
    default:
        return FALSE;
    }
}

// A dialog template with no menu, class, title or controls.
struct alignas(4) EmptyTemplate {
    DLGTEMPLATE dialog;
    WORD menu, windowClass, title;
};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    CoInitialize(nullptr);
    const EmptyTemplate empty = {{WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 0, 120, 40}, 0, 0, 0};
    HWND dialog = CreateDialogIndirectParamA(instance, &empty.dialog, nullptr, ReferenceDialogProc, 0);
    if (!dialog) return 1;
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    CoUninitialize();
    return 0;
}
