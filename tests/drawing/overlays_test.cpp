/*
 * Each test clears the screen to a known colour, draws one overlay and compares single pixels read
 * back with colours worked out here. Pictures reach the draw calls through texture globals, so a
 * test sets the global before drawing. Two tests also check the GL switches left behind, which
 * later drawing inherits.
 */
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
    // The clear colour is context state that outlives this call, so it goes back to zeros for the
    // next plain glClear.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

Rgba At(float x, float y) { return ReadPixel(PixelX(x), PixelY(y)); }

}  // namespace

TEST(DrawFade, DarkensTheBandOnly) {
    testsupport::EnsureGlContext();
    // Half opacity leaves 255 * 0.5 = 127.5, expected as 128; -0.2 and 1.4 must act like 0 and 1.
    const struct { float opacity; uint8_t band; } cases[] = {
        {0.0f, 255}, {0.5f, 128}, {1.0f, 0}, {-0.2f, 255}, {1.4f, 0},
    };
    for (const auto& c : cases) {
        ClearTo(1, 1, 1);
        effects::DrawFade(c.opacity);
        const Rgba band{c.band, c.band, c.band, 255};
        EXPECT_TRUE(testsupport::Near(At(0.0f, 0.0f), band)) << c.opacity;
        // Probes at 0.79 here and 0.81 below straddle the band's edge.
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

// The test picture over a blue screen: each point shows its texel, blended
// by the picture's alpha, the first row at the top.
TEST(DrawFrameOverlay, ShowsThePictureUprightOverTheWholeScreen) {
    testsupport::EnsureGlContext();
    effects::FrameOverlayTexture = testsupport::MakePictureTexture(64, 48);
    ClearTo(0, 0, 1);
    effects::DrawFrameOverlay();
    for (auto [x, y] : {std::pair{-0.9f, 0.95f}, {0.8f, 0.95f}, {-0.6f, -0.9f}, {0.5f, -0.5f}, {0.1f, 0.3f}}) {
        // Screen y points up but picture rows run down, hence the flip: y = 0.95 gives 0.025, near
        // the first row.
        const testsupport::Colour c = testsupport::PictureColour((x + 1) / 2, (1 - y) / 2);
        EXPECT_TRUE(testsupport::RgbNear(At(x, y), {c.r * c.a, c.g * c.a, (1 - c.a) + c.b * c.a}, 4)) << x << ", " << y;
    }
}

TEST(DrawClosingPicture, FillsTheBandWithThePicture) {
    testsupport::EnsureGlContext();
    effects::ClosingTexture = testsupport::MakePictureTexture(64, 48);
    ClearTo(0, 0, 0);
    // The matrices and the depth state are those the frame overlay leaves.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Off beforehand, so the check at the end shows that the draw call itself turns it on.
    glDisable(GL_DEPTH_TEST);
    effects::DrawClosingPicture();
    // Opaque, the picture's first row at the band's top.
    for (auto [x, y] : {std::pair{-0.9f, 0.75f}, {0.8f, 0.75f}, {-0.6f, -0.7f}, {0.5f, -0.5f}, {0.1f, 0.3f}}) {
        // The band runs 1.6 down from 0.8: y = 0.75 gives 0.05 / 1.6 = 0.03125.
        const testsupport::Colour c = testsupport::PictureColour((x + 1) / 2, (0.8 - y) / 1.6);
        EXPECT_TRUE(testsupport::RgbNear(At(x, y), c, 4)) << x << ", " << y;
    }
    EXPECT_TRUE(testsupport::Near(At(0.0f, 0.81f), {0, 0, 0, 255}));
    EXPECT_TRUE(testsupport::Near(At(0.0f, -0.81f), {0, 0, 0, 255}));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}
