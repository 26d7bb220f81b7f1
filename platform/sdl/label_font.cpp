// The contact sheet's labels drawn by FreeType, in DejaVu Sans.
#include "platform/label_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>

namespace platform {

namespace {

constexpr const char* kLabelFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kLabelPixels = 12;

}  // namespace

void DrawLabel(core::RgbImage& picture, const std::string& text, int left, int baseline) {
    static FT_Library library = nullptr;
    static FT_Face face = nullptr;
    static bool tried = false;
    if (!tried) {
        // Set before loading, so a missing font is reported once and later calls return quietly.
        // Library and face are kept for all later labels.
        tried = true;
        if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kLabelFont, 0, &face) != 0) {
            std::fprintf(stderr, "quorvel: contact sheet: %s: cannot load the label font\n", kLabelFont);
            face = nullptr;
        } else {
            // A width of 0 means the same as the height.
            FT_Set_Pixel_Sizes(face, 0, kLabelPixels);
        }
    }
    if (!face) return;
    int penX = left;
    for (unsigned char ch : text) {
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER) != 0) continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            // bitmap_top is how far the glyph's top row lies above the baseline: with the baseline
            // at 20 and a top of 9, row 0 lands on y = 11.
            const int y = baseline - face->glyph->bitmap_top + static_cast<int>(row);
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int x = penX + face->glyph->bitmap_left + static_cast<int>(col);
                // Clips pixel by pixel, so a label may run over any edge of the picture.
                if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) continue;
                // Rows are pitch bytes apart, which can be more than the glyph's width.
                const uint8_t value = bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + col];
                uint8_t* p = &picture.pixels[(static_cast<size_t>(y) * picture.width + x) * 3];
                for (int c = 0; c < 3; ++c) p[c] = std::max(p[c], value);
            }
        }
        // The advance is in 64ths of a pixel: 448 moves the pen by 7.
        penX += static_cast<int>(face->glyph->advance.x >> 6);
    }
}

}  // namespace platform
