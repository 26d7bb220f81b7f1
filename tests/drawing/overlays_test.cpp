#include "effects/overlays.h"

#include "tests/support/test_picture.h"
#include "tests/support/gl_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

using testsupport::PixelX;
using testsupport::PixelY;
using testsupport::ReadPixel;
using testsupport::Rgba;

namespace {

void ClearTo(float r, float g, float b) {
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

Rgba At(float x, float y) { return ReadPixel(PixelX(x), PixelY(y)); }

}  // namespace

TEST(DrawFade, DarkensTheBandOnly) {
    testsupport::EnsureGlContext();
    const struct { float opacity; uint8_t band; } cases[] = {
        {0.0f, 255}, {0.5f, 128}, {1.0f, 0}, {-0.2f, 255}, {1.4f, 0},
    };
    for (const auto& c : cases) {
        ClearTo(1, 1, 1);
        effects::DrawFade(c.opacity);
        const Rgba band{c.band, c.band, c.band, 255};
        EXPECT_TRUE(testsupport::Near(At(0.0f, 0.0f), band)) << c.opacity;
        EXPECT_TRUE(testsupport::Near(At(-0.99f, 0.79f), band)) << c.opacity;
        EXPECT_TRUE(testsupport::Near(At(0.99f, -0.79f), band)) << c.opacity;
        // The top and bottom tenths stay white.
        EXPECT_TRUE(testsupport::Near(At(0.0f, 0.81f), {255, 255, 255, 255})) << c.opacity;
        EXPECT_TRUE(testsupport::Near(At(0.5f, -0.81f), {255, 255, 255, 255})) << c.opacity;
    }
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

TEST(DrawFrameOverlay, BlendsByTheOverlayAlphaOverTheWholeScreen) {
    testsupport::EnsureGlContext();
    effects::FrameOverlayTexture = testsupport::MakeSolidTexture({255, 0, 0, 64});
    ClearTo(0, 0, 1);
    effects::DrawFrameOverlay();
    for (float y : {0.99f, 0.0f, -0.99f})
        EXPECT_TRUE(testsupport::Near(At(0.99f * y, y), {64, 0, 191, 255}, 3)) << y;
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

TEST(DrawFrameOverlay, ShowsTheFirstFileRowAtTheTop) {
    testsupport::EnsureGlContext();
    effects::FrameOverlayTexture = testsupport::MakeTexture(
        4, 4, [](int, int y) { return y == 0 ? Rgba{0, 255, 0, 255} : Rgba{0, 0, 0, 0}; });
    ClearTo(0, 0, 0);
    effects::DrawFrameOverlay();
    EXPECT_TRUE(testsupport::Near(At(0.0f, 0.9f), {0, 255, 0, 255}));
    EXPECT_TRUE(testsupport::Near(At(0.0f, -0.9f), {0, 0, 0, 255}));
}

TEST(DrawClosingPicture, FillsTheBandWithThePicture) {
    testsupport::EnsureGlContext();
    // Row 0 red, the rest green: the red quarter is at the band's top.
    effects::ClosingTexture = testsupport::MakeTexture(
        4, 4, [](int, int y) { return y == 0 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255}; });
    ClearTo(0, 0, 0);
    // The matrices and the depth state are those the frame overlay leaves.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    effects::DrawClosingPicture();
    EXPECT_TRUE(testsupport::Near(At(0.0f, 0.75f), {255, 0, 0, 255}));
    EXPECT_TRUE(testsupport::Near(At(0.0f, 0.0f), {0, 255, 0, 255}));
    EXPECT_TRUE(testsupport::Near(At(-0.99f, -0.79f), {0, 255, 0, 255}));
    EXPECT_TRUE(testsupport::Near(At(0.0f, 0.81f), {0, 0, 0, 255}));
    EXPECT_TRUE(testsupport::Near(At(0.0f, -0.81f), {0, 0, 0, 255}));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}
