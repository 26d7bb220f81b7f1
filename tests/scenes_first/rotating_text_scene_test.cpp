#include "effects/rotating_text_scene.h"

#include "core/shared.h"
#include "effects/frame_strips.h"
#include "tests/scenes_first/scene_assets.h"
#include "tests/support/gl_context.h"
#include "tests/support/test_picture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using testsupport::Colour;
using testsupport::PictureColour;

class RotatingTextScene : public scenetest::SceneSuite {
protected:
    void SetUp() override {
        effects::AnimFrameIndex = 100;
        effects::LoadRotatingTextScene();
        scenetest::BeginFrame();
    }
};

int LitPixels() {
    const std::vector<uint8_t> screen = scenetest::ReadScreen();
    int lit = 0;
    for (size_t i = 0; i < screen.size(); i += 4) lit += screen[i] != 0;
    return lit;
}

TEST_F(RotatingTextScene, LayerThirtyCollapsesToNothing) {
    struct Case {
        int layer;
        bool visible;
    };
    const Case cases[] = {{29, true}, {30, false}, {31, true}, {40, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        scenetest::BeginFrame();
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        glColor3f(1, 1, 1);
        effects::detail::DrawTextLayer(c.layer, 10);
        EXPECT_EQ(LitPixels() > 0, c.visible);
    }
}

// Where a screen point lands on layer i's square at time t, worked out by
// undoing the layer's turn (t + 0.5 i) degrees, its scale (30 - i) / 10 and
// its own turn (8 i + t) degrees; the square is 8 x 8 around (cx, cy) with
// cx = curve 1 of family A at 2t + i and cy = curve 3 of family B at t/2 - i.
struct LayerPoint {
    bool inside;
    double u, v;
};
LayerPoint PointOnLayer(int i, double t, double x, double y) {
    auto turn = [](double degrees, double& px, double& py) {
        const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
        const double rx = c * px - s * py, ry = s * px + c * py;
        px = rx;
        py = ry;
    };
    const double s = (30 - i) / 10.0;
    turn(-static_cast<float>(t + 0.5 * i), x, y);
    x /= static_cast<float>(s);
    y /= static_cast<float>(s);
    turn(-static_cast<float>(8.0 * i + t), x, y);
    const double a = static_cast<float>(2 * t + i), b = static_cast<float>(t / 2 - i);
    const double cx = std::sin(0.045 * a) + 2 * std::cos(0.032 * a);
    const double cy = std::sin(0.01 * b) + std::cos(0.04 * b);
    const double u = (x - (cx - 4)) / 8, v = ((cy + 4) - y) / 8;
    return {u > 0 && u < 1 && v > 0 && v < 1, u, v};
}

// One layer drawn alone with the test picture, unblended: a grid of screen
// points shows the picture's texel that the layer's transform puts there,
// or the black background outside the square.
TEST_F(RotatingTextScene, EachLayerShowsThePictureTurnedScaledAndMovedByItsTransform) {
    const TextureId picture = testsupport::MakePictureTexture(64, 64);
    int insideSeen = 0, outsideSeen = 0;
    for (int layer : {15, 17, 26, 29, 33, 40}) {
        for (double t : {37.5, 121.3}) {
            SCOPED_TRACE(testing::Message() << "layer " << layer << " t " << t);
            scenetest::BeginFrame();
            glDisable(GL_BLEND);
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, picture);
            glColor3f(1, 1, 1);
            effects::detail::DrawTextLayer(layer, static_cast<float>(t));
            for (double x = -0.9; x < 1; x += 0.3) {
                for (double y = -0.9; y < 1; y += 0.3) {
                    // Screen point at the pixel's centre.
                    const int px = testsupport::PixelX(static_cast<float>(x)), py = testsupport::PixelY(static_cast<float>(y));
                    const double cx = (px + 0.5) / 320 - 1, cy = 1 - (py + 0.5) / 240;
                    const LayerPoint p = PointOnLayer(layer, t, cx, cy);
                    const double margin = 0.03;
                    const bool nearEdge = std::fabs(p.u) < margin || std::fabs(p.u - 1) < margin || std::fabs(p.v) < margin ||
                                          std::fabs(p.v - 1) < margin || std::fabs(p.v - testsupport::kMarkedEdge) < margin;
                    if (nearEdge) continue;
                    const Colour expected = p.inside ? PictureColour(p.u, p.v) : Colour{0, 0, 0, 1};
                    (p.inside ? insideSeen : outsideSeen)++;
                    EXPECT_TRUE(testsupport::RgbNear(testsupport::ReadPixel(px, py), expected, 4))
                        << "at (" << cx << ", " << cy << ")";
                }
            }
        }
    }
    EXPECT_GT(insideSeen, 100);
    EXPECT_GT(outsideSeen, 20);
}

// A white layer texture: the stack at the centre climbs from black towards
// the level (each covering layer mixes level² + level·(1 - level)·below),
// then the overlay picture is blended over it by its own alpha.
TEST_F(RotatingTextScene, StackFadesInWithLevel) {
    struct Case {
        float level;
        int low, high;
    };
    const Case cases[] = {{0, 0, 2}, {0.25f, 14, 66}, {0.5f, 62, 130}, {1, 252, 255}, {3, 252, 255}};
    const Colour over = PictureColour(1 / 1.5, 0.5, 210);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        scenetest::BeginFrame();
        effects::DrawRotatingTextScene(20, c.level);
        const int grey = scenetest::PixelAt(0, 0)[0];
        auto blended = [&](int stack) { return stack * (1 - over.a) + 255 * over.r * over.a; };
        EXPECT_GE(grey, blended(c.low) - 2);
        EXPECT_LE(grey, blended(c.high) + 2);
    }
}

}  // namespace
