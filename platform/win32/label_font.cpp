// The contact sheet's labels drawn by GDI: the text is rendered white on
// black into a small bitmap of its own, whose grey levels then lighten the
// picture as a glyph's coverage would.
#include "platform/label_font.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace platform {

namespace {
constexpr int kLabelPixels = 12;
}  // namespace

// `left` and `baseline` are in picture pixels and may lie outside the picture: whatever falls
// beyond an edge is clipped pixel by pixel. Without a font the picture stays as it was.
void DrawLabel(core::RgbImage& picture, const std::string& text, int left, int baseline) {
    HDC context = CreateCompatibleDC(nullptr);
    // A negative height asks GDI for 12 pixels of character height; a positive one would count the
    // internal leading as well.
    HFONT font = CreateFontA(-kLabelPixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, "Tahoma");
    if (!context || !font) {
        // Static, so that the message appears once per process and not for every label.
        static bool said = false;
        if (!said) std::fprintf(stderr, "quorvel: contact sheet: cannot make the label font\n");
        said = true;
        if (context) DeleteDC(context);
        return;
    }
    SelectObject(context, font);
    SIZE size{};
    GetTextExtentPoint32A(context, text.c_str(), static_cast<int>(text.size()), &size);
    TEXTMETRICA metrics{};
    GetTextMetricsA(context, &metrics);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    // An empty text measures 0 wide, and a bitmap needs at least one pixel each way.
    info.bmiHeader.biWidth = std::max<LONG>(size.cx, 1);
    info.bmiHeader.biHeight = -std::max<LONG>(size.cy, 1);  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(context, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) {
        SelectObject(context, bitmap);
        SetBkColor(context, RGB(0, 0, 0));
        SetTextColor(context, RGB(255, 255, 255));
        SetBkMode(context, OPAQUE);
        TextOutA(context, 0, 0, text.c_str(), static_cast<int>(text.size()));
        // GDI may batch its drawing; the flush makes sure the text is in the bitmap before its
        // memory is read directly.
        GdiFlush();
        const auto* pixels = static_cast<const uint8_t*>(bits);
        // TextOut places the top of the cell at row 0, so the ascent leads from the baseline up to
        // it: baseline 100 and ascent 11 give top 89.
        const int top = baseline - metrics.tmAscent;
        for (int row = 0; row < size.cy; ++row) {
            for (int col = 0; col < size.cx; ++col) {
                const int x = left + col, y = top + row;
                if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) continue;
                // Rows of 32-bit pixels need no padding: with a width of 50, row 2, column 3
                // starts at byte (2 * 50 + 3) * 4 = 412.
                const uint8_t* source = pixels + (static_cast<size_t>(row) * size.cx + col) * 4;
                const uint8_t value = std::max({source[0], source[1], source[2]});
                uint8_t* p = &picture.pixels[(static_cast<size_t>(y) * picture.width + x) * 3];
                // The lighter value wins: a grey of 90 leaves a picture value of 200 alone, and
                // the black background changes nothing.
                for (int c = 0; c < 3; ++c) p[c] = std::max(p[c], value);
            }
        }
    }
    if (bitmap) DeleteObject(bitmap);
    DeleteObject(font);
    DeleteDC(context);
}

}  // namespace platform
