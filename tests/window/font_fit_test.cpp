// The texts the dialogs are laid out for fit their controls: the Add dialog's prompt and the
// widest numbers of each number field. They do in MS Sans Serif 8 pt, which scripts/wine-prefix.sh
// puts into the prefix the program runs in, for 96 DPI and for 120 and more; a wider stand-in
// font cuts them. CTest runs these at 96 DPI and, in a session of their own, at 120.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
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
        dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
        const int pixels = MulDiv(kDialogFontPoints, dpi_, 72);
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
    // The face the system chose, and the height of its cells, for the messages.
    std::string Face() const {
        char face[LF_FACESIZE] = {};
        const int length = GetTextFaceA(dc_, LF_FACESIZE, face);
        return length > 0 ? std::string(face) : std::string("(unknown)");
    }
    int Height() const {
        TEXTMETRICA metrics = {};
        GetTextMetricsA(dc_, &metrics);
        return metrics.tmHeight;
    }
    int Dpi() const { return dpi_; }

private:
    int dpi_ = 0;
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

// Every number field holds the widest numbers its arrows reach and a common die size: Count
// 999, Sides 100 and 999, Modifier 999 and -999. The figures (the least room of the six rows)
// are printed, since they are what a new font or resolution changes.
TEST_F(FontFitTest, NumberFieldsHoldTheirWidestNumbers) {
    struct Case {
        const char* field;
        int RowControlIds::*id;
        const char* text;
    };
    const Case cases[] = {
        {"Count", &RowControlIds::count, "999"},       {"Sides", &RowControlIds::sides, "100"},
        {"Sides", &RowControlIds::sides, "999"},       {"Modifier", &RowControlIds::modifier, "999"},
        {"Modifier", &RowControlIds::modifier, "-999"},
    };
    std::string figures;
    for (const Case& c : cases) {
        const int needed = measure_.Width(c.text);
        int leastRoom = INT_MAX;
        for (int r = 0; r < kRows; ++r) {
            HWND edit = Control(kRowControlIds[r].*c.id);
            SetText(edit, c.text);
            EXPECT_EQ(c.text, ReadText(edit)) << "row " << r + 1 << " " << c.field;
            const int room = EditTextWidth(edit);
            leastRoom = std::min(leastRoom, room);
            EXPECT_LE(needed, room) << "row " << r + 1 << " " << c.field << ": \"" << c.text << "\" needs " << needed
                                    << " px in " << measure_.Face() << ", the edit shows " << room << " px";
        }
        figures += std::string(figures.empty() ? "" : ", ") + c.field + " \"" + c.text + "\" " +
                   std::to_string(needed) + " in " + std::to_string(leastRoom);
    }
    std::printf("font fit at %d DPI, %s %d px: %s px\n", measure_.Dpi(), measure_.Face().c_str(), measure_.Height(),
                figures.c_str());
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
    std::printf("font fit at %d DPI, %s %d px: the Add prompt %d in %d px\n", measure_.Dpi(), measure_.Face().c_str(),
                measure_.Height(), needed, room);
    EXPECT_TRUE(CancelPrompt(dialog));
}

}  // namespace
