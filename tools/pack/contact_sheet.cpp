// A PNG contact sheet of every picture in the pack: thumbnails with their
// names, RGBA pictures over a checkerboard, the frame animation as a grid.
#include "tools/pack/common.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace pack {

namespace {

constexpr int kSheetWidth = 1200;
constexpr int kMargin = 6;
constexpr int kLabelHeight = 12;

// Both tests are needed to tell an animation frame: "0.raw" at 32 x 32 passes, while a 32 x 32
// picture whose name starts with a letter goes on the shelves with the rest. The cast to uint8_t
// keeps a negative char out of isdigit.
bool IsFrame(const Member& m) { return m.width == 32 && m.height == 32 && std::isdigit(uint8_t(m.name[0])); }

// Box-filtered sample of member m over the source rectangle, composited on a
// checkerboard when it has alpha.
Rgb SampleArea(const Member& m, double x0, double y0, double x1, double y1, int cx, int cy) {
    int ix0 = int(x0), iy0 = int(y0);
    // Whole texels are averaged without fractional weights, and at least one on each axis: a span
    // of 2.5 to 3.2 takes texels 2 and 3, and when a thumbnail is larger than its picture, 0.5 to
    // 1.0 still takes texel 0.
    int ix1 = std::max(ix0 + 1, int(std::ceil(x1))), iy1 = std::max(iy0 + 1, int(std::ceil(y1)));
    double r = 0, g = 0, b = 0, a = 0;
    int n = 0;
    for (int y = iy0; y < iy1 && y < m.height; ++y)
        for (int x = ix0; x < ix1 && x < m.width; ++x) {
            const uint8_t* p = &m.bytes[(size_t(y) * m.width + x) * m.channels];
            double al = m.channels == 4 ? p[3] / 255.0 : 1.0;
            int gi = m.channels == 1 ? 0 : 1, bi = m.channels == 1 ? 0 : 2;   // height maps show as grey
            // Colours are weighted by alpha before averaging, so the hidden colour of a
            // transparent texel doesn't bleed into the thumbnail.
            r += p[0] / 255.0 * al;
            g += p[gi] / 255.0 * al;
            b += p[bi] / 255.0 * al;
            a += al;
            ++n;
        }
    if (n == 0) return {};
    // cx and cy are thumbnail pixels, so the squares stay 6 pixels wide whatever the scale. For an
    // opaque picture cover is 1 and the checkerboard drops out.
    double check = ((cx / 6 + cy / 6) % 2) ? 0.42 : 0.30;
    double cover = a / n;
    return {r / n + check * (1 - cover), g / n + check * (1 - cover), b / n + check * (1 - cover)};
}

void PlaceThumb(Image& sheet, const Member& m, int ox, int oy, int tw, int th) {
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) {
            Rgb c = SampleArea(m, double(x) * m.width / tw, double(y) * m.height / th,
                               double(x + 1) * m.width / tw, double(y + 1) * m.height / th, x, y);
            if (ox + x < sheet.width && oy + y < sheet.height) {
                float* p = sheet.At(ox + x, oy + y);
                p[0] = float(c.r); p[1] = float(c.g); p[2] = float(c.b);
            }
        }
}

// The member pointer refers to the caller's list, which must stay unchanged while slots are in
// use.
struct Slot {
    const Member* member;
    int x, y, w, h;
};

bool SavePng(const std::string& path, const Image& image) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error in the calls below by jumping back to this point, where setjmp then
    // returns non-zero.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    std::vector<uint8_t> bytes = ToBytes(image);
    // Rows are stepped at three bytes a pixel to match the RGB header, so the image must have
    // three channels.
    for (int y = 0; y < image.height; ++y) png_write_row(png, &bytes[size_t(y) * image.width * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what is still buffered, so a late write error, such as a full disk, shows up
    // only here.
    return std::fclose(f) == 0;
}

}  // namespace

bool WriteContactSheet(const std::string& path, const MemberList& members, int thumbHeight) {
    // Shelf layout: pictures left to right, wrapping at the sheet width.
    std::vector<Slot> slots;
    int x = kMargin, y = kMargin, rowHeight = 0;
    std::vector<const Member*> frames;
    for (const Member& m : members) {
        if (m.channels == 0) continue;
        if (IsFrame(m)) { frames.push_back(&m); continue; }
        // Height follows the square root of the picture's height, held between half and twice
        // thumbHeight. With thumbHeight 96, a picture 64 high gets 48, 256 gets 96 and 1024 gets
        // 192.
        int th = std::min(thumbHeight * 2, std::max(thumbHeight / 2, int(thumbHeight * std::sqrt(m.height / 256.0))));
        int tw = std::max(8, int(double(th) * m.width / m.height + 0.5));
        if (tw > kSheetWidth - 2 * kMargin) { tw = kSheetWidth - 2 * kMargin; th = std::max(4, int(double(tw) * m.height / m.width)); }
        if (x + tw > kSheetWidth - kMargin) { x = kMargin; y += rowHeight + kLabelHeight + kMargin; rowHeight = 0; }
        slots.push_back({&m, x, y, tw, th});
        // A narrow thumbnail still takes 60 pixels of the row, which leaves its label some room.
        x += std::max(tw, 60) + kMargin;
        rowHeight = std::max(rowHeight, th);
    }
    y += rowHeight + kLabelHeight + kMargin;
    int cell = std::max(8, thumbHeight / 4);
    int perRow = (kSheetWidth - 2 * kMargin) / (cell + 1);
    int frameTop = y;
    // Rows are rounded up: with thumbHeight 96 a cell is 24, perRow is 1188 / 25 = 47, and 392
    // frames need 9 rows. With no frames this adds only the margin.
    y += (int(frames.size()) + perRow - 1) / perRow * (cell + 1) + kMargin;

    // The sheet can be allocated only now, because its height is known once every slot and the
    // frame grid have been laid out.
    Image sheet(kSheetWidth, y, 3);
    for (float& v : sheet.px) v = 0.08f;
    Mask labels(sheet.width, sheet.height);
    for (const Slot& s : slots) {
        PlaceThumb(sheet, *s.member, s.x, s.y, s.w, s.h);
        DrawText(labels, Font::Sans, 9, 1.0, s.x, s.y + s.h + 10, s.member->name);
    }
    for (size_t i = 0; i < frames.size(); ++i)
        PlaceThumb(sheet, *frames[i], kMargin + int(i % perRow) * (cell + 1), frameTop + int(i / perRow) * (cell + 1), cell, cell);
    PaintMask(sheet, labels, {0.85, 0.85, 0.85}, 1.0, false);
    if (!SavePng(path, sheet)) {
        std::fprintf(stderr, "quorvel-makepack: %s: cannot write contact sheet\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace pack
