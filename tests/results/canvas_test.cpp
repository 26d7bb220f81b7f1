// The charts' canvas as each platform draws it (cairo on Linux, GDI+ on
// Windows): small pictures whose pixels are worked out by hand, read back
// from the PNG bytes, and the same drawing as SVG.
#include "platform/canvas.h"
#include "platform/png_codec.h"
#include "tests/support/png_file.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <numbers>
#include <string>

namespace {

constexpr int kWidth = 100;
constexpr int kHeight = 60;

core::RgbImage Drawn(const std::function<void(platform::Canvas&)>& draw) {
    std::string bytes, error;
    EXPECT_TRUE(platform::DrawPicture(kWidth, kHeight, false, draw, bytes, error)) << error;
    testsupport::ScratchDir dir;
    testsupport::WriteFile("picture.png", bytes);
    core::RgbImage image;
    EXPECT_TRUE(testsupport::ReadPngPicture("picture.png", image));
    EXPECT_EQ(image.width, kWidth);
    EXPECT_EQ(image.height, kHeight);
    return image;
}

// {-1, -1, -1} where the picture has no such pixel (it was not drawn).
std::array<int, 3> Pixel(const core::RgbImage& image, int x, int y) {
    if (x >= image.width || y >= image.height) return {-1, -1, -1};
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 3];
    return {p[0], p[1], p[2]};
}

// Pixels in the rectangle darker than light grey.
int Ink(const core::RgbImage& image, int x0, int y0, int x1, int y1) {
    int ink = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) ink += Pixel(image, x, y)[1] >= 0 && Pixel(image, x, y)[1] < 160;
    return ink;
}

void ExpectNear(std::array<int, 3> got, std::array<int, 3> want, const char* where) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 3) << where << " channel " << i;
}

// Half-transparent red over white, a clip, and a rectangle moved and turned
// a quarter clockwise about (50, 30): (x, y) lands at (50 - y, 30 + x).
TEST(Canvas, FillsBlendClipAndTurn) {
    const core::RgbImage image = Drawn([](platform::Canvas& c) {
        platform::SetColour(c, 1, 0, 0, 0.5);
        platform::FillRectangle(c, 4, 4, 20, 10);
        platform::SaveState(c);
        platform::ClipRectangle(c, 70, 0, 30, 60);
        platform::SetColour(c, 0, 0, 1);
        platform::FillRectangle(c, 60, 40, 30, 20);
        platform::RestoreState(c);
        platform::SaveState(c);
        platform::Translate(c, 50, 30);
        platform::Rotate(c, std::numbers::pi / 2);
        platform::SetColour(c, 0, 0.5, 0);
        platform::FillRectangle(c, 0, 0, 20, 6);
        platform::RestoreState(c);
        // The transform and the colour are put back: the blend's red in the bottom left corner.
        platform::FillRectangle(c, 0, 56, 4, 4);
    });
    ExpectNear(Pixel(image, 10, 8), {255, 128, 128}, "the blend");
    ExpectNear(Pixel(image, 26, 8), {255, 255, 255}, "right of the blend");
    ExpectNear(Pixel(image, 65, 50), {255, 255, 255}, "left of the clip");
    ExpectNear(Pixel(image, 80, 50), {0, 0, 255}, "inside the clip");
    ExpectNear(Pixel(image, 47, 40), {0, 128, 0}, "the turned rectangle");
    ExpectNear(Pixel(image, 55, 40), {255, 255, 255}, "right of the turned rectangle");
    ExpectNear(Pixel(image, 47, 27), {255, 255, 255}, "above the turned rectangle");
    ExpectNear(Pixel(image, 1, 58), {255, 128, 128}, "the corner");
    ExpectNear(Pixel(image, 98, 1), {255, 255, 255}, "the far corner");
}

// How much black ink a run of pixels holds, in pixels, and where its middle
// is (pixel i spans i to i + 1), across rows at column x, or columns at row y.
struct InkAcross {
    double amount = 0, middle = 0;
};
InkAcross Across(const core::RgbImage& image, int at, int from, int to, bool rows) {
    InkAcross ink;
    for (int i = from; i < to; ++i) {
        const int green = Pixel(image, rows ? at : i, rows ? i : at)[1];
        const double cover = green < 0 ? 0 : (255 - green) / 255.0;
        ink.amount += cover;
        ink.middle += cover * (i + 0.5);
    }
    if (ink.amount > 0) ink.middle /= ink.amount;
    return ink;
}

// A one-unit line along y = 20.5 and a four-unit one along x = 60 cover
// their width about their middles (within half a pixel: GDI+ under Wine
// puts pixel centres half a unit off); a path's second MoveTo starts a new
// line.
TEST(Canvas, LinesCoverTheirWidth) {
    const core::RgbImage image = Drawn([](platform::Canvas& c) {
        platform::SetColour(c, 0, 0, 0);
        platform::MoveTo(c, 10, 20.5);
        platform::LineTo(c, 90, 20.5);
        platform::Stroke(c, 1);
        platform::MoveTo(c, 60, 30);
        platform::LineTo(c, 60, 40);
        platform::MoveTo(c, 60, 45);
        platform::LineTo(c, 60, 55);
        platform::Stroke(c, 4);
    });
    const InkAcross thin = Across(image, 50, 10, 30, true), wide = Across(image, 35, 50, 70, false);
    EXPECT_NEAR(thin.amount, 1, 0.25);
    EXPECT_NEAR(thin.middle, 20.5, 0.5);
    EXPECT_NEAR(wide.amount, 4, 0.5);
    EXPECT_NEAR(wide.middle, 60, 0.5);
    EXPECT_LT(Across(image, 5, 10, 30, true).amount, 0.1) << "before the thin line's start";
    EXPECT_LT(Across(image, 42, 50, 70, false).amount, 0.1) << "between the wide line's two parts";
    EXPECT_LT(Across(image, 25, 50, 70, false).amount, 0.1) << "above the wide line";
}

// Text stands on its baseline, in the family asked for or, where the machine
// has not got it, in one it has: the labels draw on every machine.
TEST(Canvas, TextStandsOnItsBaselineInAnyFamily) {
    for (const char* family : {"DejaVu Sans", "No Such Family"}) {
        double advance = 0, wider = 0;
        const core::RgbImage image = Drawn([&](platform::Canvas& c) {
            platform::SetFont(c, family, 20, true);
            advance = platform::TextAdvance(c, "HH");
            wider = platform::TextAdvance(c, "HH HH");
            platform::SetColour(c, 0, 0, 0);
            platform::ShowText(c, 10, 40, "HH");
        });
        EXPECT_GT(advance, 15) << family;
        EXPECT_LT(advance, 40) << family;
        EXPECT_GT(wider, 2 * advance) << family;  // the blank counts
        EXPECT_GT(Ink(image, 10, 26, 40, 40), 60) << family << ": the letters above the baseline";
        EXPECT_EQ(Ink(image, 0, 41, kWidth, kHeight), 0) << family << ": nothing below the baseline";
        EXPECT_EQ(Ink(image, 0, 0, kWidth, 18), 0) << family << ": nothing above the letters";
        EXPECT_EQ(Ink(image, 0, 0, 9, kHeight), 0) << family << ": nothing before the text's start";
    }
}

// The same drawing as SVG: its elements, with the colours, the clip and the
// text, escaped.
TEST(Canvas, SvgHoldsTheDrawing) {
    std::string svg, error;
    ASSERT_TRUE(platform::DrawPicture(kWidth, kHeight, true, [](platform::Canvas& c) {
        platform::SaveState(c);
        platform::ClipRectangle(c, 0, 0, 50, 60);
        platform::SetColour(c, 1, 0, 0);
        platform::MoveTo(c, 0, 10);
        platform::LineTo(c, 100, 10);
        platform::Stroke(c, 0.8, true);
        platform::RestoreState(c);
        platform::SetFont(c, "DejaVu Sans", 12, false);
        platform::SetColour(c, 0, 0, 0);
        platform::ShowText(c, 5, 50, "a < b & c");
    }, svg, error)) << error;
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("clip"), std::string::npos);
    EXPECT_NE(svg.find("stroke:rgb(100%,0%,0%)"), std::string::npos) << svg;
    EXPECT_NE(svg.find("stroke-linejoin:bevel"), std::string::npos);
    EXPECT_EQ(svg.find("a < b"), std::string::npos);
    EXPECT_NE(svg.rfind("</svg>"), std::string::npos);
}

}  // namespace
