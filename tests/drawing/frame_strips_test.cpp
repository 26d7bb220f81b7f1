#include "effects/frame_strips.h"

#include "core/shared.h"
#include "tests/support/test_picture.h"
#include "tests/support/gl_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

using testsupport::ReadPixel;
using testsupport::Rgba;

namespace {

const Rgba kGrey{128, 128, 128, 255};
const Rgba kBlack{0, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kYellow{255, 255, 0, 255};

// Anchors whose cell edges fall on pixel centres: the first cell spans
// columns 100..164 and rows 50..86 (64 x 36 pixels on the 640 x 480 screen).
constexpr float kAnchorX = 100.5f / 320.0f;
constexpr float kAnchorY = 50.5f / 240.0f;

// Frame 0 is a 256 x 256 ramp: red follows the column, green the row; its
// last column and row are marked with blue, which a cell must never show.
class FrameStrips : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureGlContext();
        static bool made = false;
        if (!made) {
            const TextureId other = testsupport::MakeSolidTexture({255, 0, 255, 255});
            effects::AnimFrameTextures.fill(other);
            effects::AnimFrameTextures[0] = testsupport::MakeTexture(256, 256, [](int x, int y) {
                const bool edge = x == 255 || y == 255;
                return Rgba{uint8_t(x), uint8_t(y), uint8_t(edge ? 255 : 0), 255};
            });
            effects::AnimFrameTextures[59] = testsupport::MakeSolidTexture(kGreen);
            effects::AnimFrameTextures[118] = testsupport::MakeSolidTexture(kBlue);
            effects::AnimFrameTextures[391] = testsupport::MakeSolidTexture(kYellow);
            made = true;
        }
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
};

}  // namespace

TEST_F(FrameStrips, CellCornersOutlineAndTextureExtent) {
    effects::DrawFrameCell(0, kAnchorX, kAnchorY);
    // Outline on the four edges, background just outside.
    for (auto [x, y] : {std::pair{100, 70}, {164, 70}, {130, 50}, {130, 86}, {100, 50}, {164, 86}})
        EXPECT_EQ(ReadPixel(x, y), kBlack) << x << "," << y;
    for (auto [x, y] : {std::pair{99, 70}, {165, 70}, {130, 49}, {130, 87}})
        EXPECT_TRUE(testsupport::Near(ReadPixel(x, y), kGrey)) << x << "," << y;
    // Top-left texel just inside the corner.
    EXPECT_TRUE(testsupport::Near(ReadPixel(101, 51), {3, 6, 0, 255}, 4));
    // The middle of the cell samples 0.49 of the texture, not 0.5.
    const Rgba middle = ReadPixel(132, 68);
    EXPECT_NEAR(middle[0], 0.49 * 256, 2);
    EXPECT_NEAR(middle[1], 0.49 * 256, 2);
    // The texture's last column and row (s or t above 0.98) never show.
    for (int y = 51; y < 86; ++y)
        for (int x = 101; x < 164; ++x) ASSERT_EQ(ReadPixel(x, y)[2], 0) << x << "," << y;
    EXPECT_GT(ReadPixel(163, 85)[0], 240);
}

TEST_F(FrameStrips, StripShowsThreeFramesJoinedByALine) {
    effects::AnimFrameIndex = 59;
    effects::DrawFrameStrip(kAnchorX, kAnchorY);
    // Cells 0.25 apart (80 pixels): frames 0, 59 and 118.
    EXPECT_NE(ReadPixel(132, 60), kGrey);
    EXPECT_EQ(ReadPixel(212, 60), kGreen);
    EXPECT_EQ(ReadPixel(292, 60), kBlue);
    // The line runs through the gaps at the cells' vertical middle (row 68).
    for (int x : {170, 250}) {
        EXPECT_EQ(ReadPixel(x, 68), kBlack) << x;
        EXPECT_TRUE(testsupport::Near(ReadPixel(x, 60), kGrey)) << x;
    }
    EXPECT_TRUE(testsupport::Near(ReadPixel(330, 68), kGrey));
    // State left behind.
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST_F(FrameStrips, ColumnStacksCellsWithoutALine) {
    effects::AnimFrameIndex = 59;
    effects::DrawFrameColumn(kAnchorX, kAnchorY);
    // Cells 0.167 apart (about 40 pixels), gaps of about 4 pixels.
    EXPECT_NE(ReadPixel(132, 68), kGrey);
    EXPECT_EQ(ReadPixel(132, 108), kGreen);
    EXPECT_EQ(ReadPixel(132, 148), kBlue);
    EXPECT_TRUE(testsupport::Near(ReadPixel(132, 88), kGrey));
    EXPECT_TRUE(testsupport::Near(ReadPixel(132, 128), kGrey));
}

TEST_F(FrameStrips, FrameNumbersOutsideThePicturesAreClamped) {
    const struct { int32_t frame; Rgba colour; } cases[] = {
        {-5, {}}, {500, kYellow}, {391, kYellow}, {392, kYellow},
    };
    for (const auto& c : cases) {
        effects::DrawFrameCell(c.frame, kAnchorX, kAnchorY);
        if (c.frame < 0)
            EXPECT_TRUE(testsupport::Near(ReadPixel(101, 51), {3, 6, 0, 255}, 4));
        else
            EXPECT_EQ(ReadPixel(132, 68), c.colour) << c.frame;
    }
}

TEST_F(FrameStrips, AnchorAtOriginStartsAtTheTopLeftCorner) {
    effects::AnimFrameIndex = 118;
    effects::DrawFrameCell(118, 0.0f, 0.0f);
    EXPECT_EQ(ReadPixel(0, 0), kBlack);
    EXPECT_EQ(ReadPixel(2, 2), kBlue);
}
