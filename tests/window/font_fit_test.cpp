// The texts the dialogs are laid out for fit their controls: the Add dialog's prompt, a Count
// of 999 and a Sides of 100. They do in MS Sans Serif 8 pt, which scripts/wine-prefix.sh puts
// into the prefix the program runs in; a wider stand-in font cuts them.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "res/resource.h"
#include "res/row_control_ids.h"
#include "tests/window/harness.h"
#include "tests/window/window_view.h"

namespace {

constexpr char kPrompt[] = "Enter the name of the configuration:";
constexpr char kDialogFont[] = "MS Sans Serif";
constexpr int kDialogFontPoints = 8;

// The font the dialog manager makes for a template's FONT 8, "MS Sans Serif", made here at the
// same screen resolution: a font handle does not cross processes (WM_GETFONT).
class DialogFontMeasure {
public:
    DialogFontMeasure() {
        HDC screen = GetDC(nullptr);
        const int pixels = MulDiv(kDialogFontPoints, GetDeviceCaps(screen, LOGPIXELSY), 72);
        ReleaseDC(nullptr, screen);
        font_ = CreateFontA(-pixels, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_DONTCARE, kDialogFont);
        dc_ = CreateCompatibleDC(nullptr);
        old_ = SelectObject(dc_, font_);
    }
    ~DialogFontMeasure() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(font_);
    }
    DialogFontMeasure(const DialogFontMeasure&) = delete;
    DialogFontMeasure& operator=(const DialogFontMeasure&) = delete;

    int Width(const std::string& text) const {
        SIZE size = {};
        GetTextExtentPoint32A(dc_, text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx;
    }
    // The face the system chose, for the failure message.
    std::string Face() const {
        char face[LF_FACESIZE] = {};
        const int length = GetTextFaceA(dc_, LF_FACESIZE, face);
        return length > 0 ? std::string(face) : std::string("(unknown)");
    }

private:
    HFONT font_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

int ClientWidth(HWND control) {
    RECT client = {};
    GetClientRect(control, &client);
    return client.right - client.left;
}

// The width an edit has for its text: its client area less its left and right margins.
int EditTextWidth(HWND edit) {
    DWORD_PTR margins = 0;
    SendMessageTimeoutW(edit, EM_GETMARGINS, 0, 0, SMTO_ABORTIFHUNG, 5000, &margins);
    return ClientWidth(edit) - LOWORD(margins) - HIWORD(margins);
}

BOOL CALLBACK CollectChildren(HWND window, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    return TRUE;
}

class FontFitTest : public VornakTest {
protected:
    DialogFontMeasure measure_;
};

TEST_F(FontFitTest, CountOf999AndSidesOf100FitTheirEdits) {
    for (int r = 0; r < kRows; ++r) {
        struct Case {
            const char* field;
            int id;
            const char* text;
        };
        for (const Case c : {Case{"Count", kRowControlIds[r].count, "999"}, Case{"Sides", kRowControlIds[r].sides, "100"}}) {
            HWND edit = Control(c.id);
            SetText(edit, c.text);
            EXPECT_EQ(c.text, ReadText(edit)) << "row " << r + 1 << " " << c.field;
            const int needed = measure_.Width(c.text);
            const int room = EditTextWidth(edit);
            EXPECT_LE(needed, room) << "row " << r + 1 << " " << c.field << ": \"" << c.text << "\" needs " << needed
                                    << " px in " << measure_.Face() << ", the edit shows " << room << " px";
        }
    }
}

TEST_F(FontFitTest, AddDialogPromptFitsItsText) {
    HWND dialog = nullptr;
    ASSERT_TRUE(OpenAddDialog(process_, &dialog));
    std::vector<HWND> children;
    EnumChildWindows(dialog, CollectChildren, reinterpret_cast<LPARAM>(&children));
    HWND prompt = nullptr;
    for (HWND child : children) {
        if (ClassNameOf(child) == "Static" && ReadText(child) == kPrompt) prompt = child;
    }
    ASSERT_NE(nullptr, prompt) << "the dialog has no static text \"" << kPrompt << "\"";
    // A static text has no margins: its whole client area is for the text.
    const int needed = measure_.Width(kPrompt);
    const int room = ClientWidth(prompt);
    EXPECT_LE(needed, room) << "the prompt needs " << needed << " px in " << measure_.Face() << ", the static shows "
                            << room << " px";
    PostButtonClick(dialog, IDCANCEL);
    EXPECT_TRUE(WaitForDialogGone(Pid(), kAddDialogTitle)) << "the Add Configuration dialog did not close";
}

}  // namespace
