/*
 * Reads and replaces the CF_TEXT on the clipboard for the tests. Both functions open it through
 * one polling helper, under the same hidden owner window, and report trouble as a non-fatal test
 * failure, so the test goes on after it. Once the clipboard is open, each path leads to
 * CloseClipboard, because no other program can open it before then.
 */
#include "tests/window/clipboard.h"

#include <windows.h>

#include <cstring>

#include "tests/window/wait.h"

namespace {

constexpr DWORD kClipboardWaitMs = 2000;

// A window that takes the clipboard when this program writes to it. WaitUntil answers the
// messages sent to it, so a program that empties the clipboard is not kept waiting.
HWND ClipboardOwner() {
    // Created on the first call and reused after that. HWND_MESSAGE makes it message-only, so it
    // is not visible and not enumerated among the top-level windows.
    static HWND owner = CreateWindowExA(0, "Static", "vornak tests clipboard", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        GetModuleHandleA(nullptr), nullptr);
    return owner;
}

::testing::AssertionResult OpenClipboardWithin(HWND owner, DWORD timeoutMs) {
    if (WaitUntil([&] { return OpenClipboard(owner) != FALSE; }, timeoutMs)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the clipboard stayed busy for " << Seconds(timeoutMs);
}

}  // namespace

std::string ReadClipboardText(bool* present) {
    if (present) *present = false;
    if (const auto opened = OpenClipboardWithin(ClipboardOwner(), kClipboardWaitMs); !opened) {
        ADD_FAILURE() << opened.message();
        return {};
    }
    std::string text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* locked = static_cast<const char*>(GlobalLock(data))) {
            // The block may be larger than its text or lack a NUL, so its size bounds the search:
            // "ab" and a NUL in a 16-byte block gives two characters.
            text.assign(locked, strnlen(locked, GlobalSize(data)));
            GlobalUnlock(data);
            // Set for empty text too, which is how a caller tells "" from no text.
            if (present) *present = true;
        }
    }
    CloseClipboard();
    return text;
}

void SetClipboardText(const std::string& text) {
    if (const auto opened = OpenClipboardWithin(ClipboardOwner(), kClipboardWaitMs); !opened) {
        ADD_FAILURE() << opened.message();
        return;
    }
    // Must come before SetClipboardData: it drops the old contents and makes the window that
    // opened the clipboard its owner.
    EmptyClipboard();
    // SetClipboardData wants a moveable block, and CF_TEXT ends with a NUL: "abc" takes 4 bytes.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (char* locked = block ? static_cast<char*>(GlobalLock(block)) : nullptr) {
        std::memcpy(locked, text.c_str(), text.size() + 1);
        GlobalUnlock(block);
        // On success the system owns the block and it must not be freed here; only a refused block
        // is still ours.
        if (!SetClipboardData(CF_TEXT, block)) {
            GlobalFree(block);
            ADD_FAILURE() << "could not put text on the clipboard";
        }
    } else {
        if (block) GlobalFree(block);
        ADD_FAILURE() << "could not allocate the clipboard block";
    }
    CloseClipboard();
}
