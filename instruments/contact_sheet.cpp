/*
 * Turns captured moments into one labelled picture. BuildContactSheet shrinks each image to a
 * fixed width, copies the thumbnails into a grid row by row, and draws beneath each one a caption
 * read from the timeline at its time. The first thumbnail's height sets the height of every row,
 * so the layout counts on captures of the same proportions. Images are packed rows of three bytes
 * per pixel.
 */
#include "instruments/contact_sheet.h"

#include "platform/label_font.h"
#include "shell/timeline.h"

#include <algorithm>
#include <cstdio>

namespace instruments {

using shell::kSceneWindows;
using shell::kTimelineEnd;
using shell::SceneWindow;
using shell::TimelineAt;
using shell::TimelineCall;
using shell::TimelineCallName;
using shell::TimelineFrame;

namespace {

constexpr int kThumbWidth = 160;
constexpr int kColumns = 4;
constexpr int kLabelHeight = 18;
constexpr int kGap = 4;

// Box-filtered thumbnail of the frame, kThumbWidth wide.
RgbImage Shrink(const RgbImage& image) {
    RgbImage thumb;
    thumb.width = kThumbWidth;
    // Keeps the proportions: 1920 x 1080 gives 1080 * 160 / 1920 = 90 rows. The inner max avoids
    // dividing by a zero width, the outer one leaves a very wide image at least one row.
    thumb.height = std::max(1, image.height * kThumbWidth / std::max(1, image.width));
    thumb.pixels.resize(static_cast<size_t>(thumb.width) * thumb.height * 3);
    for (int y = 0; y < thumb.height; ++y) {
        // Source rows [y0, y1) are averaged into thumbnail row y, 12 of them when 1080 shrink to
        // 90. When the source is smaller than the thumbnail the range could be empty, and y0 + 1
        // keeps the mean from dividing by zero.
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

// Copies row by row without clipping, so the caller must place the image wholly inside the sheet.
void Blit(RgbImage& sheet, const RgbImage& image, int left, int top) {
    for (int y = 0; y < image.height; ++y)
        std::copy_n(&image.pixels[static_cast<size_t>(y) * image.width * 3], image.width * 3,
                    &sheet.pixels[(static_cast<size_t>(top + y) * sheet.width + left) * 3]);
}

std::string Caption(float t, bool flyMode) {
    char time[32];
    std::snprintf(time, sizeof time, "T %.1f", static_cast<double>(t));
    if (flyMode) return std::string(time) + " fly";
    std::string what;
    const TimelineFrame frame = TimelineAt(t);
    for (int i = 0; i < frame.count; ++i) {
        const TimelineCall call = frame.steps[static_cast<size_t>(i)].call;
        if (call == TimelineCall::Fade) continue;
        if (!what.empty()) what += "+";
        what += std::string(TimelineCallName(call));
    }
    // With nothing but fades at this time, the caption tells a moment past the timeline's end from
    // an empty one within it.
    return std::string(time) + " " + (what.empty() ? std::string(t > kTimelineEnd ? "end" : "none") : what);
}

}  // namespace

std::vector<float> DefaultContactSheetTimes(bool flyMode) {
    if (flyMode) return {100, 700, 1300, 1900, 2500};
    std::vector<float> times;
    // A window that opens before time zero counts from zero: -2 to 10 gives 5, not 4.
    for (const SceneWindow& w : kSceneWindows) times.push_back((std::max(0.0f, w.lo) + w.hi) / 2);
    times.push_back((core::kClosingFrom + core::kTimelineEnd) / 2);  // the closing picture, fully faded in
    return times;
}

RgbImage BuildContactSheet(const std::vector<CapturedMoment>& moments, bool flyMode) {
    std::vector<RgbImage> thumbs;
    for (const CapturedMoment& m : moments) thumbs.push_back(Shrink(m.image));
    const int thumbHeight = thumbs.empty() ? 120 : thumbs.front().height;
    const int count = static_cast<int>(thumbs.size());
    const int columns = std::max(1, std::min(kColumns, count));
    // Rounds up, so 5 moments take (5 + 3) / 4 = 2 rows.
    const int rows = std::max(1, (count + kColumns - 1) / kColumns);
    RgbImage sheet;
    sheet.width = kGap + columns * (kThumbWidth + kGap);
    sheet.height = kGap + rows * (thumbHeight + kLabelHeight + kGap);
    sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height * 3, 32);
    for (int i = 0; i < count; ++i) {
        const int left = kGap + (i % kColumns) * (kThumbWidth + kGap);
        const int top = kGap + (i / kColumns) * (thumbHeight + kLabelHeight + kGap);
        Blit(sheet, thumbs[static_cast<size_t>(i)], left, top);
        platform::DrawLabel(sheet, Caption(moments[static_cast<size_t>(i)].t, flyMode), left + 2, top + thumbHeight + 13);
    }
    return sheet;
}

}  // namespace instruments
