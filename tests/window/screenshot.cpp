/*
 * Saves a PNG of the screen area a window covers, once its painting has settled. The pixels come
 * from the screen and not from the window, so whatever lies over the window is in the picture too.
 * SaveWindowPng waits for pending paints, takes readings with CaptureScreen until two agree, and
 * turns down an empty or one-coloured result before anything is written.
 */
#include "tests/window/screenshot.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "tests/window/controls.h"
#include "tests/window/folders.h"
#include "tests/window/png_file.h"
#include "tests/window/wait.h"

namespace {

BOOL CALLBACK CollectChild(HWND window, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    return TRUE;
}

// EnumChildWindows reports descendants at every depth but not the window itself, so the list
// starts with it.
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
    // At 32 bits a row needs no padding, so the copy below can run through all pixels with one
    // index.
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The bitmap owns the memory bits points to, so the pixels must be copied out before
    // DeleteObject.
    HBITMAP bitmap = CreateDIBSection(memory, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY | CAPTUREBLT)) {
            // GDI may batch its calls; the flush makes sure the blit has finished before the
            // memory is read directly.
            GdiFlush();
            const auto* bgra = static_cast<const std::uint8_t*>(bits);
            const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
            rgb.resize(pixels * 3);
            for (std::size_t i = 0; i < pixels; ++i) {
                // Each pixel is stored blue, green, red, unused: bytes 10 20 30 0 become 30 20 10.
                rgb[i * 3] = bgra[i * 4 + 2];
                rgb[i * 3 + 1] = bgra[i * 4 + 1];
                rgb[i * 3 + 2] = bgra[i * 4];
            }
        }
        // A bitmap still selected into a device context cannot be deleted, so the old one goes
        // back first.
        SelectObject(memory, old);
    }
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return rgb;
}

}  // namespace

::testing::AssertionResult SaveWindowPng(HWND window, const std::string& path) {
    if (!IsWindow(window)) return ::testing::AssertionFailure() << "no window to take a picture of for " << path;
    // Painting comes last in a program's queue: wait until nothing is left to paint and the
    // program has answered, then until two readings of the screen agree (a caret may blink).
    // A window that keeps changing is pictured as it stands; the checks below judge the picture.
    static_cast<void>(WaitUntil([&] { return !HasPendingPaint(window); }, 2000));
    // WM_NULL asks for nothing; a program that does not answer it ends in a failure here instead
    // of a picture of a hung window.
    if (const auto answered = SendTimed(window, WM_NULL, 0, 0); !answered) {
        return ::testing::AssertionFailure() << "before the picture for " << path << ": " << answered.message();
    }
    RECT area;
    GetWindowRect(window, &area);
    std::vector<std::uint8_t> picture = CaptureScreen(area);
    // Each pass keeps the newer reading, so picture is the latest one even if the time runs out.
    // Two failed readings are both empty and agree at once, which the check after the wait
    // catches.
    static_cast<void>(WaitUntil([&] {
        std::vector<std::uint8_t> again = CaptureScreen(area);
        const bool same = again == picture;
        picture = std::move(again);
        return same;
    }, 1500));
    if (picture.empty()) return ::testing::AssertionFailure() << "could not read the screen for " << path;
    bool oneColour = true;
    // i % 3 picks the same channel of the first pixel: byte 7, a green, is compared with byte 1.
    // The loop stops at the first difference.
    for (std::size_t i = 3; i < picture.size() && oneColour; ++i) oneColour = picture[i] == picture[i % 3];
    if (oneColour) {
        return ::testing::AssertionFailure() << "the screen shows one colour only where the window is, for " << path;
    }
    CreateFoldersOf(path);
    // The size comes from the same rectangle the capture used, so it matches the picture's width x
    // height x 3 bytes even if the window has moved since.
    if (!SaveBytesToFile(path, EncodePng(area.right - area.left, area.bottom - area.top, picture))) {
        return ::testing::AssertionFailure() << "could not write " << path;
    }
    return ::testing::AssertionSuccess();
}
