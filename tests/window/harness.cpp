#include "tests/window/harness.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "res/resource.h"
#include "tests/window/png_file.h"

namespace {

constexpr DWORD kPollMs = 5;
// A send to the program that takes longer than this means it hangs.
constexpr UINT kSendTimeoutMs = 5000;
// Exit code given to a vornak.exe that the harness has to end itself.
constexpr UINT kTerminatedExitCode = 0xDEAD;
// Control IDs that only the common file dialogs have: the file-name box (cmb13, or edt1 in
// older layouts).
constexpr int kFileNameCombo = 0x47c;
constexpr int kFileNameEdit = 0x480;
// The message text static of a message box.
constexpr int kMessageBoxText = 0xFFFF;

std::string Narrow(const wchar_t* text, int length) {
    if (length <= 0) return {};
    const int size = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, length, &out[0], size, nullptr, nullptr);
    return out;
}

std::wstring Widen(const std::string& text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), length, &out[0], size);
    return out;
}

std::string Seconds(DWORD ms) {
    const DWORD tenths = (ms + 50) / 100;
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
    return text + " s";
}

// Sends and waits at most kSendTimeoutMs; false when the window is gone or the program hangs.
bool Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result = nullptr) {
    DWORD_PTR answer = 0;
    if (!window) return false;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL | SMTO_ABORTIFHUNG, kSendTimeoutMs, &answer)) {
        return false;
    }
    if (result) *result = static_cast<LRESULT>(answer);
    return true;
}

// Failing sends to a live window mean the program hangs, which the test has to hear about.
void ReportHungSend(HWND window, const char* what) {
    if (IsWindow(window)) ADD_FAILURE() << what << ": vornak.exe did not answer within " << Seconds(kSendTimeoutMs);
}

// A text limit that no edit has had before in this run (all are above an edit's default limit).
WPARAM NewMarkerLimit() {
    static WPARAM limit = 40000;
    return ++limit;
}

// The caption of a top-level window. For another process's window this is the text the system
// keeps for it, so no message is sent and a busy program cannot stall the caller.
std::string CaptionOf(HWND window) {
    wchar_t text[256] = {};
    const int length = GetWindowTextW(window, text, 256);
    return Narrow(text, length);
}

// Under Wine the first program of a session that needs the desktop starts the desktop process
// (explorer) and builds the font cache. A vornak.exe inside the job below would take the desktop
// process into the job and wait 10 s for it, so this process does it first, once.
void PrepareDesktop() {
    static const bool prepared = [] {
        GetDesktopWindow();
        HDC screen = GetDC(nullptr);
        SIZE size;
        GetTextExtentPoint32A(screen, "Vornak", 6, &size);
        ReleaseDC(nullptr, screen);
        return true;
    }();
    (void)prepared;
}

// Every vornak.exe the harness starts is put in this job. Closing the job's last handle, which
// the system does when this program ends in whatever way, ends whatever is left in it.
HANDLE VornakJob() {
    static HANDLE job = [] {
        HANDLE created = CreateJobObjectA(nullptr, nullptr);
        if (created) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
            limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        }
        return created;
    }();
    return job;
}

struct TopLevelSearch {
    DWORD processId;
    bool hiddenToo;
    std::vector<HWND> windows;
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<TopLevelSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && (search->hiddenToo || IsWindowVisible(window))) {
        search->windows.push_back(window);
    }
    return TRUE;
}

// The top-level windows of the process, in z-order.
std::vector<HWND> TopLevelWindows(DWORD processId, bool hiddenToo) {
    TopLevelSearch search = {processId, hiddenToo, {}};
    EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.windows;
}

std::vector<HWND> VisibleTopLevelWindows(DWORD processId) {
    return TopLevelWindows(processId, false);
}

bool IsFileDialog(HWND dialog) {
    return FileNameField(dialog) != nullptr;
}

bool IsMessageBoxWindow(HWND window) {
    static const char* const kOwnDialogs[] = {"Vornak", "About Vornak", "Add Configuration"};
    if (ClassNameOf(window) != "#32770") return false;
    HWND text = GetDlgItem(window, kMessageBoxText);
    if (!text || _stricmp(ClassNameOf(text).c_str(), "Static") != 0 || IsFileDialog(window)) return false;
    const std::string caption = CaptionOf(window);
    for (const char* own : kOwnDialogs) {
        if (caption == own) return false;
    }
    return true;
}

bool HasVisibleButton(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    return button && IsWindowVisible(button);
}

const char* ButtonName(int id) {
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "with an unexpected ID";
    }
}

// A window that takes the clipboard when this program writes to it. WaitUntil answers the
// messages sent to it, so a program that empties the clipboard is not kept waiting.
HWND ClipboardOwner() {
    static HWND owner = CreateWindowExA(0, "Static", "vornak tests clipboard", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        GetModuleHandleA(nullptr), nullptr);
    return owner;
}

bool OpenClipboardWithin(HWND owner, DWORD timeoutMs) {
    return WaitUntil([&] { return OpenClipboard(owner) != FALSE; }, timeoutMs);
}

void RemoveFolderTree(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            if (name == "." || name == "..") continue;
            const std::string path = folder + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveFolderTree(path + "\\");
            } else {
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryA(folder.c_str());
}

void CreateFoldersOf(const std::string& filePath) {
    for (std::size_t at = filePath.find_first_of("\\/", 3); at != std::string::npos;
         at = filePath.find_first_of("\\/", at + 1)) {
        CreateDirectoryA(filePath.substr(0, at).c_str(), nullptr);
    }
}

BOOL CALLBACK CollectChild(HWND window, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    return TRUE;
}

bool HasPendingPaint(HWND window) {
    std::vector<HWND> windows = {window};
    EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&windows));
    return std::any_of(windows.begin(), windows.end(), [](HWND w) { return GetUpdateRect(w, nullptr, FALSE) != FALSE; });
}

// The screen's pixels in `area` as RGB, the top row first; empty when the screen cannot be read.
std::vector<std::uint8_t> CaptureScreen(const RECT& area) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    std::vector<std::uint8_t> rgb;
    if (width <= 0 || height <= 0) return rgb;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;  // top-down
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY | CAPTUREBLT)) {
            GdiFlush();
            const auto* bgra = static_cast<const std::uint8_t*>(bits);
            const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
            rgb.resize(pixels * 3);
            for (std::size_t i = 0; i < pixels; ++i) {
                rgb[i * 3] = bgra[i * 4 + 2];
                rgb[i * 3 + 1] = bgra[i * 4 + 1];
                rgb[i * 3 + 2] = bgra[i * 4];
            }
        }
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return rgb;
}

INT_PTR CALLBACK TwinDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// An empty, invisible dialog of this process with the given font: MapDialogRect on it converts
// exactly as the dialog manager did for a dialog with that font in the other process.
HWND TwinDialog(const char* fontFace, int pointSize) {
    static std::map<std::pair<std::string, int>, HWND> twins;
    const auto key = std::make_pair(std::string(fontFace), pointSize);
    const auto known = twins.find(key);
    if (known != twins.end()) return known->second;

    // DLGTEMPLATE, then menu, class and title (all empty), then the font.
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    DLGTEMPLATE header = {};
    header.style = WS_POPUP | DS_SETFONT;
    header.cx = 10;
    header.cy = 10;
    std::memcpy(words.data(), &header, sizeof header);
    words.insert(words.end(), {0, 0, 0, static_cast<WORD>(pointSize)});
    for (const wchar_t c : Widen(fontFace)) words.push_back(static_cast<WORD>(c));
    words.push_back(0);
    HWND twin = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(words.data()),
                                           nullptr, TwinDialogProc, 0);
    twins[key] = twin;
    return twin;
}

}  // namespace

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (true) {
        if (condition()) return true;
        if (GetTickCount() - start >= timeoutMs) return condition();
        // Answer what other programs send to this thread's windows (the clipboard owner).
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kPollMs, QS_ALLINPUT);
    }
}

bool StartVornak(VornakProcess& process, std::string* error) {
    process = VornakProcess{};
    PrepareDesktop();
    const std::string folder = TestProgramFolder();
    const std::string exe = folder + "vornak.exe";
    if (GetFileAttributesA(exe.c_str()) == INVALID_FILE_ATTRIBUTES) {
        *error = "there is no " + exe;
        return false;
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    std::string commandLine = "\"" + exe + "\"";
    // Suspended until it is in the job, so not even a child of it can escape.
    if (!CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                        folder.c_str(), &startup, &process.info)) {
        *error = "CreateProcess(" + exe + ") failed with error " + std::to_string(GetLastError());
        process = VornakProcess{};
        return false;
    }
    AssignProcessToJobObject(VornakJob(), process.info.hProcess);
    ResumeThread(process.info.hThread);

    const DWORD pid = process.info.dwProcessId;
    bool ended = false;
    WaitUntil([&] {
        ended = WaitForSingleObject(process.info.hProcess, 0) == WAIT_OBJECT_0;
        process.mainWindow = ended ? nullptr : FindDialog(pid, "Vornak");
        return ended || process.mainWindow != nullptr;
    });
    // The window is shown before the message loop starts; an answered message means it runs.
    if (process.mainWindow && Send(process.mainWindow, WM_NULL, 0, 0)) return true;

    if (ended) {
        DWORD code = 0;
        GetExitCodeProcess(process.info.hProcess, &code);
        *error = "vornak.exe ended with exit code " + std::to_string(code) + " before its window came";
    } else if (HWND box = FindMessageBox(pid)) {
        *error = "vornak.exe showed the message box \"" + CaptionOf(box) + "\" (" +
                 ReadText(GetDlgItem(box, kMessageBoxText)) + ") instead of its window";
    } else if (process.mainWindow) {
        *error = "the window \"Vornak\" came but vornak.exe did not answer messages within " + Seconds(kSendTimeoutMs);
    } else {
        *error = "no window with caption \"Vornak\" within " + Seconds(kDefaultWaitMs);
    }
    StopVornak(process);
    return false;
}

void StopVornak(VornakProcess& process) {
    if (process.info.hProcess) {
        if (WaitForSingleObject(process.info.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process.info.hProcess, kTerminatedExitCode);
            if (WaitForSingleObject(process.info.hProcess, kDefaultWaitMs) != WAIT_OBJECT_0) {
                ADD_FAILURE() << "vornak.exe (process " << process.info.dwProcessId << ") did not end within "
                              << Seconds(kDefaultWaitMs) << " of being terminated";
            }
        }
        CloseHandle(process.info.hProcess);
    }
    if (process.info.hThread) CloseHandle(process.info.hThread);
    process = VornakProcess{};
}

bool WaitForExit(VornakProcess& process, DWORD* exitCode, DWORD timeoutMs) {
    if (!process.info.hProcess || WaitForSingleObject(process.info.hProcess, timeoutMs) != WAIT_OBJECT_0) return false;
    DWORD code = 0;
    GetExitCodeProcess(process.info.hProcess, &code);
    if (exitCode) *exitCode = code;
    return true;
}

HWND FindDialog(DWORD processId, const char* caption) {
    for (HWND window : VisibleTopLevelWindows(processId)) {
        if (ClassNameOf(window) == "#32770" && CaptionOf(window) == caption) return window;
    }
    return nullptr;
}

HWND WaitForDialog(DWORD processId, const char* caption, DWORD timeoutMs) {
    HWND dialog = nullptr;
    WaitUntil([&] { return (dialog = FindDialog(processId, caption)) != nullptr; }, timeoutMs);
    return dialog;
}

bool WaitForDialogGone(DWORD processId, const char* caption, DWORD timeoutMs) {
    return WaitUntil([&] { return FindDialog(processId, caption) == nullptr; }, timeoutMs);
}

std::vector<HWND> OpenDialogs(DWORD processId, HWND mainWindow) {
    std::vector<HWND> dialogs;
    for (HWND window : TopLevelWindows(processId, true)) {
        if (window != mainWindow && ClassNameOf(window) == "#32770") dialogs.push_back(window);
    }
    return dialogs;
}

void ExpectNoOpenDialog(DWORD processId, HWND mainWindow) {
    for (HWND dialog : OpenDialogs(processId, mainWindow)) {
        ADD_FAILURE() << "unexpected window \"" << CaptionOf(dialog) << "\" is open";
    }
}

int CountTopLevelWindows(DWORD processId) {
    return static_cast<int>(VisibleTopLevelWindows(processId).size());
}

std::string ReadText(HWND window) {
    LRESULT length = 0;
    if (!Send(window, WM_GETTEXTLENGTH, 0, 0, &length)) {
        ReportHungSend(window, "reading a window text");
        return {};
    }
    std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1, L'\0');
    LRESULT copied = 0;
    if (!Send(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), &copied)) {
        ReportHungSend(window, "reading a window text");
        return {};
    }
    return Narrow(text.data(), static_cast<int>(std::min<LRESULT>(copied, length)));
}

void SetText(HWND control, const std::string& text) {
    const std::wstring wide = Widen(text);
    if (!Send(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()))) {
        ADD_FAILURE() << "could not set the text \"" << text << "\": "
                      << (IsWindow(control) ? "vornak.exe did not answer" : "no such window");
    }
}

bool IsChecked(HWND box) {
    LRESULT state = 0;
    if (!Send(box, BM_GETCHECK, 0, 0, &state)) ReportHungSend(box, "reading a check box");
    return state == BST_CHECKED;
}

void SetChecked(HWND box, bool checked) {
    if (!Send(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0)) {
        ADD_FAILURE() << "could not set a check box: " << (IsWindow(box) ? "vornak.exe did not answer" : "no such window");
    }
}

HWND FindMessageBox(DWORD processId) {
    for (HWND window : VisibleTopLevelWindows(processId)) {
        if (IsMessageBoxWindow(window)) return window;
    }
    return nullptr;
}

MessageBoxSeen AnswerMessageBox(DWORD processId, int buttonId, DWORD timeoutMs) {
    HWND box = nullptr;
    if (!WaitUntil([&] { return (box = FindMessageBox(processId)) != nullptr; }, timeoutMs)) {
        ADD_FAILURE() << "no message box within " << Seconds(timeoutMs);
        return {};
    }
    MessageBoxSeen seen;
    seen.caption = CaptionOf(box);
    seen.text = ReadText(GetDlgItem(box, kMessageBoxText));
    seen.owner = GetWindow(box, GW_OWNER);
    seen.hasOk = HasVisibleButton(box, IDOK);
    seen.hasYes = HasVisibleButton(box, IDYES);
    seen.hasNo = HasVisibleButton(box, IDNO);
    seen.hasCancel = HasVisibleButton(box, IDCANCEL);

    int press = buttonId;
    if (!HasVisibleButton(box, buttonId)) {
        ADD_FAILURE() << "the message box \"" << seen.caption << "\" (" << seen.text << ") has no button "
                      << ButtonName(buttonId);
        // Close it with what it offers, so the program is not left waiting.
        for (int other : {IDCANCEL, IDNO, IDOK, IDYES}) {
            if (HasVisibleButton(box, other)) press = other;
        }
    }
    PostMessageW(GetDlgItem(box, press), BM_CLICK, 0, 0);
    if (!WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, timeoutMs)) {
        ADD_FAILURE() << "the message box \"" << seen.caption << "\" did not close within " << Seconds(timeoutMs)
                      << " of pressing " << ButtonName(press);
    }
    return seen;
}

void PostButtonClick(HWND dialog, int controlId) {
    HWND button = GetDlgItem(dialog, controlId);
    if (!button) {
        ADD_FAILURE() << "no control " << controlId << " to click in \"" << CaptionOf(dialog) << "\"";
        return;
    }
    // The button runs its own mouse-press and release, as under a click: it takes the focus,
    // toggles when it is a check box and sends BN_CLICKED to its dialog.
    PostMessageW(button, BM_CLICK, 0, 0);
}

void PostMenuCommand(HWND mainWindow, int commandId) {
    PostMessageW(mainWindow, WM_COMMAND, MAKEWPARAM(commandId, 0), 0);
}

void PostKey(HWND target, UINT virtualKey) {
    const LPARAM press = 1 | static_cast<LPARAM>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC) << 16);
    PostMessageW(target, WM_KEYDOWN, virtualKey, press);
    PostMessageW(target, WM_KEYUP, virtualKey, press | static_cast<LPARAM>(0xC0000000u));
}

void PostAltKey(HWND target, UINT virtualKey) {
    const LPARAM press = 1 | static_cast<LPARAM>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC) << 16) | (1 << 29);
    PostMessageW(target, WM_SYSKEYDOWN, virtualKey, press);
    PostMessageW(target, WM_SYSKEYUP, virtualKey, press | static_cast<LPARAM>(0xC0000000u));
}

// A thread takes its posted messages in the order they were posted, whichever loop takes them:
// the program's own or that of a modal window one of them opened. So once a marker posted last
// has taken effect, everything before it has been handled. A sent message is no such marker: a
// thread handles sent messages before any posted one. The marker is a text limit on row 6's
// Results: new for every call, so an earlier wait's marker cannot pass for it (a pushed button
// state could), invisible (a button state is not), and on a read-only field that no key, no
// command and no test reaches otherwise.
::testing::AssertionResult WaitForPostedWork(HWND mainWindow, DWORD timeoutMs) {
    HWND marked = GetDlgItem(mainWindow, IDC_RESULTS_6);
    if (!marked) {
        return ::testing::AssertionFailure() << "the main window has no row 6 Results field to post a marker to";
    }
    const WPARAM limit = NewMarkerLimit();
    if (!PostMessageW(marked, EM_SETLIMITTEXT, limit, 0)) {
        return ::testing::AssertionFailure() << "could not post to vornak.exe (error " << GetLastError() << ")";
    }
    const bool handled = WaitUntil([&] {
        LRESULT current = 0;
        return Send(marked, EM_GETLIMITTEXT, 0, 0, &current) && static_cast<WPARAM>(current) == limit;
    }, timeoutMs);
    if (!handled) {
        return ::testing::AssertionFailure() << "vornak.exe did not get through the messages posted to it within "
                                             << Seconds(timeoutMs);
    }
    return ::testing::AssertionSuccess();
}

std::string ReadClipboardText(bool* present) {
    if (present) *present = false;
    if (!OpenClipboardWithin(ClipboardOwner(), 2000)) {
        ADD_FAILURE() << "the clipboard stayed busy for 2 s";
        return {};
    }
    std::string text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* locked = static_cast<const char*>(GlobalLock(data))) {
            text.assign(locked, strnlen(locked, GlobalSize(data)));
            GlobalUnlock(data);
            if (present) *present = true;
        }
    }
    CloseClipboard();
    return text;
}

void SetClipboardText(const std::string& text) {
    if (!OpenClipboardWithin(ClipboardOwner(), 2000)) {
        ADD_FAILURE() << "the clipboard stayed busy for 2 s";
        return;
    }
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (char* locked = block ? static_cast<char*>(GlobalLock(block)) : nullptr) {
        std::memcpy(locked, text.c_str(), text.size() + 1);
        GlobalUnlock(block);
        if (!SetClipboardData(CF_TEXT, block)) {
            GlobalFree(block);
            ADD_FAILURE() << "could not put text on the clipboard";
        }
    } else {
        ADD_FAILURE() << "could not allocate the clipboard block";
    }
    CloseClipboard();
}

int ComboCount(HWND combo) {
    LRESULT count = CB_ERR;
    if (!Send(combo, CB_GETCOUNT, 0, 0, &count)) ReportHungSend(combo, "counting the combo box items");
    return static_cast<int>(count);
}

std::string ComboItemText(HWND combo, int index) {
    LRESULT length = CB_ERR;
    if (!Send(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0, &length) || length == CB_ERR) return {};
    std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1, L'\0');
    LRESULT copied = CB_ERR;
    if (!Send(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()), &copied) ||
        copied == CB_ERR) {
        return {};
    }
    return Narrow(text.data(), static_cast<int>(std::min<LRESULT>(copied, length)));
}

int ComboSelection(HWND combo) {
    LRESULT selection = CB_ERR;
    if (!Send(combo, CB_GETCURSEL, 0, 0, &selection)) ReportHungSend(combo, "reading the combo box selection");
    return static_cast<int>(selection);
}

void PickComboItem(HWND mainWindow, HWND combo, int index) {
    if (!Send(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0)) ReportHungSend(combo, "selecting a combo box item");
    PostMessageW(mainWindow, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

HWND FileNameField(HWND fileDialog) {
    HWND field = GetDlgItem(fileDialog, kFileNameCombo);
    return field ? field : GetDlgItem(fileDialog, kFileNameEdit);
}

bool AnswerFileDialog(DWORD processId, const char* title, const char* path, DWORD timeoutMs) {
    HWND dialog = WaitForDialog(processId, title, timeoutMs);
    if (!dialog) return false;
    if (!path) {
        PostButtonClick(dialog, IDCANCEL);
        return true;
    }
    HWND field = nullptr;
    WaitUntil([&] { return (field = FileNameField(dialog)) != nullptr; }, timeoutMs);
    if (!field) {
        ADD_FAILURE() << "the dialog \"" << title << "\" has no file-name field";
        PostButtonClick(dialog, IDCANCEL);
        return true;
    }
    SetText(field, path);
    PostButtonClick(dialog, IDOK);
    return true;
}

std::string MakeTempFolder(const char* name) {
    char temp[MAX_PATH] = {};
    const DWORD length = GetTempPathA(MAX_PATH, temp);
    const std::string root = std::string(temp, length) + "vornak-window-tests\\";
    CreateDirectoryA(root.c_str(), nullptr);
    const std::string folder = root + name + "\\";
    RemoveFolderTree(folder);
    if (!CreateDirectoryA(folder.c_str(), nullptr)) {
        ADD_FAILURE() << "could not create the folder " << folder << " (error " << GetLastError() << ")";
    }
    return folder;
}

bool SaveWindowPng(HWND window, const std::string& path) {
    if (!IsWindow(window)) {
        ADD_FAILURE() << "no window to take a picture of for " << path;
        return false;
    }
    // Painting comes last in a program's queue: wait until nothing is left to paint and the
    // program has answered, then until two readings of the screen agree (a caret may blink).
    WaitUntil([&] { return !HasPendingPaint(window); }, 2000);
    Send(window, WM_NULL, 0, 0);
    RECT area;
    GetWindowRect(window, &area);
    std::vector<std::uint8_t> picture = CaptureScreen(area);
    WaitUntil([&] {
        std::vector<std::uint8_t> again = CaptureScreen(area);
        const bool same = again == picture;
        picture = std::move(again);
        return same;
    }, 1500);
    if (picture.empty()) {
        ADD_FAILURE() << "could not read the screen for " << path;
        return false;
    }
    bool oneColour = true;
    for (std::size_t i = 3; i < picture.size() && oneColour; ++i) oneColour = picture[i] == picture[i % 3];
    if (oneColour) {
        ADD_FAILURE() << "the screen shows one colour only where the window is, for " << path;
        return false;
    }
    CreateFoldersOf(path);
    if (!SaveBytesToFile(path, EncodePng(area.right - area.left, area.bottom - area.top, picture))) {
        ADD_FAILURE() << "could not write " << path;
        return false;
    }
    return true;
}

std::string TestProgramFolder() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    const std::size_t slash = folder.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

std::string ClassNameOf(HWND window) {
    wchar_t name[64] = {};
    const int length = GetClassNameW(window, name, 64);
    return Narrow(name, length);
}

RECT RectInClient(HWND window, HWND dialog) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

RECT DialogUnitsToPixels(const RECT& dialogUnits, const char* fontFace, int pointSize) {
    RECT rect = dialogUnits;
    HWND twin = TwinDialog(fontFace, pointSize);
    if (!twin || !MapDialogRect(twin, &rect)) {
        ADD_FAILURE() << "could not convert dialog units for the font " << fontFace << " " << pointSize;
    }
    return rect;
}

GUITHREADINFO GuiThreadInfoOf(HWND anyWindowOfProgram) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    const DWORD thread = GetWindowThreadProcessId(anyWindowOfProgram, nullptr);
    if (!thread || !GetGUIThreadInfo(thread, &info)) {
        info = GUITHREADINFO{};
        info.cbSize = sizeof info;
    }
    return info;
}

HWND FocusedWindow(HWND anyWindowOfProgram) {
    return GuiThreadInfoOf(anyWindowOfProgram).hwndFocus;
}

HWND FindTopLevelWindow(DWORD processId, const char* className) {
    for (HWND window : VisibleTopLevelWindows(processId)) {
        if (ClassNameOf(window) == className) return window;
    }
    return nullptr;
}

HWND FindMenuPopup(DWORD processId) {
    return FindTopLevelWindow(processId, "#32768");
}

HWND WaitForMenuPopup(DWORD processId, DWORD timeoutMs) {
    HWND popup = nullptr;
    WaitUntil([&] { return (popup = FindMenuPopup(processId)) != nullptr; }, timeoutMs);
    return popup;
}

bool WaitForMenuPopupGone(DWORD processId, DWORD timeoutMs) {
    return WaitUntil([&] { return FindMenuPopup(processId) == nullptr; }, timeoutMs);
}

void VornakTest::SetUp() {
    std::string error;
    ASSERT_TRUE(StartVornak(process_, &error)) << error;
}

void VornakTest::TearDown() {
    StopVornak(process_);
    // Nothing the test started may outlive it.
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
    if (QueryInformationJobObject(VornakJob(), JobObjectBasicAccountingInformation, &accounting, sizeof accounting,
                                  nullptr) &&
        accounting.ActiveProcesses != 0) {
        ADD_FAILURE() << accounting.ActiveProcesses << " process(es) started by the test still run; ending them";
        TerminateJobObject(VornakJob(), kTerminatedExitCode);
    }
}
