// Text rendering with FreeType from the DejaVu fonts of fonts-dejavu-core.
#include "tools/pack/common.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <map>

namespace pack {

namespace {

// Measures strings and paints them into a coverage mask. TextWidth and DrawText both go through
// Layout, which gets a face from FaceFor, sets its size and passes each rendered glyph with its
// pen position to a callback, so measured and drawn advances agree. The library handle, the faces
// and their current size are shared without locking, so calls must not overlap.
constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

FT_Library Library = nullptr;
std::map<Font, FT_Face> Faces;

const char* FontFile(Font font) {
    switch (font) {
        case Font::Sans: return "DejaVuSans.ttf";
        case Font::SansBold: return "DejaVuSans-Bold.ttf";
        case Font::Mono: return "DejaVuSansMono.ttf";
        case Font::MonoBold: return "DejaVuSansMono-Bold.ttf";
        case Font::Serif: return "DejaVuSerif.ttf";
        case Font::SerifBold: return "DejaVuSerif-Bold.ttf";
        case Font::Condensed: return "DejaVuSansCondensed-Bold.ttf";
    }
    return "DejaVuSans.ttf";
}

// Opens a face on first use. A failed open is stored as null too, so its message appears once per
// font; a failed library start is not stored and is tried again.
FT_Face FaceFor(Font font) {
    auto it = Faces.find(font);
    if (it != Faces.end()) return it->second;
    if (!Library && FT_Init_FreeType(&Library) != 0) return nullptr;
    std::string path = std::string(kFontDir) + FontFile(font);
    FT_Face face = nullptr;
    if (FT_New_Face(Library, path.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "quorvel-makepack: %s: cannot open font\n", path.c_str());
        face = nullptr;
    }
    Faces[font] = face;
    return face;
}

bool SetSize(FT_Face face, double sizePx, double xScale) {
    // Sizes are in 1/64 units, and 72 dpi makes a point one pixel. For 12 px at xScale 0.711 the
    // width is 546 and the height 768.
    FT_F26Dot6 w = FT_F26Dot6(std::floor(sizePx * xScale * 64.0 + 0.5));
    FT_F26Dot6 h = FT_F26Dot6(std::floor(sizePx * 64.0 + 0.5));
    return FT_Set_Char_Size(face, w, h, 72, 72) == 0;
}

// Walks the string's glyphs (ASCII and Latin-1 as UTF-8), calling emit for each.
template <typename Emit>
double Layout(Font font, double sizePx, double xScale, const std::string& text, Emit emit) {
    // On failure the width is 0 and emit is never called, so nothing is drawn.
    FT_Face face = FaceFor(font);
    if (!face || !SetSize(face, sizePx, xScale)) return 0.0;
    double pen = 0.0;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t code = uint8_t(text[i]);
        if ((code & 0xE0) == 0xC0 && i + 1 < text.size()) {
            // Joins a two-byte sequence: C2 B7 becomes (2 << 6) | 0x37 = 0xB7, the middle dot.
            // Longer sequences are not joined.
            code = ((code & 0x1F) << 6) | (uint8_t(text[i + 1]) & 0x3F);
            ++i;
        }
        if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) continue;
        // The next load overwrites this glyph slot, so emit must use it at once.
        emit(face->glyph, pen);
        pen += face->glyph->advance.x / 64.0;
    }
    return pen;
}

}  // namespace

bool FontsAvailable() { return FaceFor(Font::Sans) != nullptr; }

double TextWidth(Font font, double sizePx, double xScale, const std::string& text) {
    return Layout(font, sizePx, xScale, text, [](FT_GlyphSlot, double) {});
}

void DrawText(Mask& mask, Font font, double sizePx, double xScale, double x, double y, const std::string& text) {
    Layout(font, sizePx, xScale, text, [&](FT_GlyphSlot g, double pen) {
        // Only the drawing position is rounded; the pen keeps its fraction, so rounding errors do
        // not add up along the line.
        int ox = int(std::floor(x + pen + 0.5)) + g->bitmap_left;
        // y is the baseline, and bitmap_top counts upwards from it.
        int oy = int(std::floor(y + 0.5)) - g->bitmap_top;
        const FT_Bitmap& bm = g->bitmap;
        for (unsigned r = 0; r < bm.rows; ++r)
            for (unsigned c = 0; c < bm.width; ++c) {
                int px = ox + int(c), py = oy + int(r);
                if (px < 0 || py < 0 || px >= mask.width || py >= mask.height) continue;
                float v = bm.buffer[r * bm.pitch + c] / 255.0f;
                float& d = mask.At(px, py);
                // Overlapping glyphs combine without passing 1: 0.5 over 0.5 gives 0.75.
                d = d + v - d * v;
            }
    });
}

void DrawTextCentered(Mask& mask, Font font, double sizePx, double xScale, double cx, double y, const std::string& text) {
    DrawText(mask, font, sizePx, xScale, cx - TextWidth(font, sizePx, xScale, text) / 2, y, text);
}

}  // namespace pack
