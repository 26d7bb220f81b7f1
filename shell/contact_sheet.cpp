/*
 * Lays captured frames out as a grid of captioned thumbnails in one RGB image. BuildContactSheet
 * shrinks the frames first, takes the cell height from the first thumbnail, then copies each
 * picture into its cell and draws the caption below it. Captions name what the timeline runs at
 * the moment's time, or just say fly in fly mode. The label font is loaded on the first label and
 * kept in function statics.
 */
#include "shell/contact_sheet.h"

#include "shell/timeline.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>

namespace shell {

namespace {

constexpr int kThumbWidth = 160;
constexpr int kColumns = 4;
constexpr int kLabelHeight = 18;
constexpr int kGap = 4;
constexpr const char* kLabelFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Box-filtered thumbnail of the frame, kThumbWidth wide.
RgbImage Shrink(const RgbImage& image) {
    RgbImage thumb;
    thumb.width = kThumbWidth;
    // Keeps the proportions: 640 x 480 gives 480 * 160 / 640 = 120 rows. The inner max avoids a
    // division by zero, the outer one keeps at least one row.
    thumb.height = std::max(1, image.height * kThumbWidth / std::max(1, image.width));
    thumb.pixels.resize(static_cast<size_t>(thumb.width) * thumb.height * 3);
    for (int y = 0; y < thumb.height; ++y) {
        // Source rows y0 up to, but not including, y1 feed this row: with 480 rows onto 120, y = 2
        // averages rows 8 to 11. The max keeps one source row when the frame is smaller than the
        // thumbnail.
        const int y0 = y * image.height / thumb.height, y1 = std::max(y0 + 1, (y + 1) * image.height / thumb.height);
        for (int x = 0; x < thumb.width; ++x) {
            const int x0 = x * image.width / thumb.width, x1 = std::max(x0 + 1, (x + 1) * image.width / thumb.width);
            for (int c = 0; c < 3; ++c) {
                unsigned sum = 0;
                for (int sy = y0; sy < y1; ++sy)
                    for (int sx = x0; sx < x1; ++sx) sum += image.pixels[(static_cast<size_t>(sy) * image.width + sx) * 3 + c];
                thumb.pixels[(static_cast<size_t>(y) * thumb.width + x) * 3 + c] =
                    static_cast<uint8_t>(sum / static_cast<unsigned>((y1 - y0) * (x1 - x0)));
            }
        }
    }
    return thumb;
}

// Nothing is clipped here, so the image must fit inside the sheet at left, top.
void Blit(RgbImage& sheet, const RgbImage& image, int left, int top) {
    for (int y = 0; y < image.height; ++y)
        std::copy_n(&image.pixels[static_cast<size_t>(y) * image.width * 3], image.width * 3,
                    &sheet.pixels[(static_cast<size_t>(top + y) * sheet.width + left) * 3]);
}

// White text on the sheet's dark background; without the font the label is left out.
void DrawLabel(RgbImage& sheet, const std::string& text, int left, int baseline) {
    static FT_Library library = nullptr;
    static FT_Face face = nullptr;
    static bool tried = false;
    if (!tried) {
        // Set before the attempt, so a missing font is reported once and not for each label.
        tried = true;
        if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kLabelFont, 0, &face) != 0) {
            std::fprintf(stderr, "quorvel: contact sheet: %s: cannot load the label font\n", kLabelFont);
            face = nullptr;
        } else {
            FT_Set_Pixel_Sizes(face, 0, 12);
        }
    }
    if (!face) return;
    int penX = left;
    for (unsigned char ch : text) {
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER) != 0) continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            // bitmap_top counts upwards from the baseline while image rows count downwards, hence
            // the subtraction.
            const int y = baseline - face->glyph->bitmap_top + static_cast<int>(row);
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int x = penX + face->glyph->bitmap_left + static_cast<int>(col);
                if (x < 0 || y < 0 || x >= sheet.width || y >= sheet.height) continue;
                const uint8_t value = bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + col];
                uint8_t* p = &sheet.pixels[(static_cast<size_t>(y) * sheet.width + x) * 3];
                // The lighter value wins, so faint glyph edges do not darken the background.
                for (int c = 0; c < 3; ++c) p[c] = std::max(p[c], value);
            }
        }
        // The advance is in 1/64 pixels: 448 >> 6 moves the pen by 7.
        penX += static_cast<int>(face->glyph->advance.x >> 6);
    }
}

std::string Caption(float t, bool flyMode) {
    char time[32];
    std::snprintf(time, sizeof time, "T %.1f", static_cast<double>(t));
    if (flyMode) return std::string(time) + " fly";
    std::string what;
    const TimelineFrame frame = TimelineAt(t);
    for (int i = 0; i < frame.count; ++i) {
        const TimelineCall call = frame.steps[static_cast<size_t>(i)].call;
        // A moment with nothing but a fade therefore reads none, or end when it lies past
        // kTimelineEnd.
        if (call == TimelineCall::Fade) continue;
        if (!what.empty()) what += "+";
        what += std::string(TimelineCallName(call));
    }
    return std::string(time) + " " + (what.empty() ? std::string(t > kTimelineEnd ? "end" : "none") : what);
}

}  // namespace

std::vector<float> DefaultContactSheetTimes(bool flyMode) {
    if (flyMode) return {100, 700, 1300, 1900, 2500};
    std::vector<float> times;
    // The middle of the window, counted from 0 if it opens earlier: -10 to 90 gives 45, not 40.
    for (const SceneWindow& w : kSceneWindows) times.push_back((std::max(0.0f, w.lo) + w.hi) / 2);
    times.push_back(2800);  // the closing picture, fully faded in
    return times;
}

RgbImage BuildContactSheet(const std::vector<CapturedMoment>& moments, bool flyMode) {
    std::vector<RgbImage> thumbs;
    for (const CapturedMoment& m : moments) thumbs.push_back(Shrink(m.image));
    // Without moments the sheet is still one empty cell, with 120 rows for the picture.
    const int thumbHeight = thumbs.empty() ? 120 : thumbs.front().height;
    const int count = static_cast<int>(thumbs.size());
    const int columns = std::max(1, std::min(kColumns, count));
    // Rounds up: 5 moments give (5 + 3) / 4 = 2 rows.
    const int rows = std::max(1, (count + kColumns - 1) / kColumns);
    RgbImage sheet;
    // One gap before the first column and one after each: 4 columns give 4 + 4 * 164 = 660 pixels.
    sheet.width = kGap + columns * (kThumbWidth + kGap);
    sheet.height = kGap + rows * (thumbHeight + kLabelHeight + kGap);
    sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height * 3, 32);
    for (int i = 0; i < count; ++i) {
        const int left = kGap + (i % kColumns) * (kThumbWidth + kGap);
        const int top = kGap + (i / kColumns) * (thumbHeight + kLabelHeight + kGap);
        Blit(sheet, thumbs[static_cast<size_t>(i)], left, top);
        // The baseline lies 13 rows into the 18-row label strip, which leaves room for descenders.
        DrawLabel(sheet, Caption(moments[static_cast<size_t>(i)].t, flyMode), left + 2, top + thumbHeight + 13);
    }
    return sheet;
}

}  // namespace shell
