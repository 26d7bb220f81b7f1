#include "effects/lens_scene.h"

#include "core/shared.h"
#include "effects/frame_strips.h"
#include "tests/scenes_first/scene_assets.h"
#include "tests/support/feedback.h"
#include "tests/support/gl_context.h"
#include "tests/support/transform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using testsupport::Colour;
using testsupport::FeedbackPrimitive;
using testsupport::PictureColour;
using testsupport::RgbNear;

class LensScene : public scenetest::SceneSuite {
protected:
    void SetUp() override {
        core::SeedRandom(5);
        effects::AnimFrameIndex = 59;
        effects::LoadLensScene();
        scenetest::BeginFrame();
    }
};

// Copy i's drift at time t, worked out here from curve i of both families
// and the copy's row of the table (amplitude A, speed F, amplitude B, speed G).
struct Drift {
    double ax, by;
};
Drift CopyDrift(int i, double t) {
    const float table[5][4] = {{}, {-0.3f, -1.3f, 0.2f, 1.2f}, {0.1f, 1.1f, -0.2f, -1.7f},
                               {0.2f, 1.4f, -0.3f, -1.3f}, {0.3f, 1.6f, 0.1f, 1.1f}};
    const double a = table[i][0], b = table[i][2];
    const double x = static_cast<float>(t * table[i][1]), y = static_cast<float>(t * table[i][3]);
    double ax = 0, by = 0;
    switch (i) {
    case 1: ax = a * std::sin(0.045 * x) + 2 * a * std::cos(0.032 * x); by = b * std::sin(0.041 * y) + b * std::cos(0.01 * y); break;
    case 2: ax = a * std::sin(0.025 * x) + 2 * a * std::cos(0.022 * x); by = b * std::sin(0.021 * y) + b * std::cos(0.07 * y); break;
    case 3: ax = 2 * a * std::sin(0.015 * x) + 2 * a * std::cos(0.032 * x); by = b * std::sin(0.01 * y) + b * std::cos(0.04 * y); break;
    case 4: ax = a * std::sin(0.015 * x) + 2 * a * std::cos(0.022 * x); by = b * std::sin(0.021 * y) + b * std::cos(0.02 * y); break;
    }
    return {ax, by};
}

testsupport::WindowXY Window(double ndcX, double ndcY) {
    return {(ndcX + 1) * testsupport::kTestWidth / 2, (ndcY + 1) * testsupport::kTestHeight / 2};
}

bool IsGrey(const FeedbackPrimitive& p, double r, double g, double b) {
    const auto& c = p.vertices[0].colour;
    return std::fabs(c[0] - r) < 1e-6 && std::fabs(c[1] - g) < 1e-6 && std::fabs(c[2] - b) < 1e-6;
}

// Each faint copy sits at (ax, by) / 8 scaled by 0.5 + d, its flare at
// (-ax, -by), and the sparks it spawns start at the flare. Each path is
// checked on its own against the drift worked out here.
TEST_F(LensScene, CopiesDriftOneWayAndTheirFlaresAndSparksTheOther) {
    for (double t : {37.5, 700.0}) {
        SCOPED_TRACE(t);
        const auto primitives = testsupport::CaptureFeedback([&] { effects::DrawLensScene(static_cast<float>(t)); });
        std::vector<const FeedbackPrimitive*> copies, flares;
        for (const FeedbackPrimitive& p : primitives) {
            if (p.kind != FeedbackPrimitive::Kind::Polygon) continue;
            if (IsGrey(p, 0.1, 0.1, 0.1)) copies.push_back(&p);
            if (IsGrey(p, 0.9, 0.9, 1.0)) flares.push_back(&p);
        }
        ASSERT_EQ(copies.size(), 4u);
        ASSERT_EQ(flares.size(), 8u);
        for (int i = 1; i <= 4; ++i) {
            SCOPED_TRACE(testing::Message() << "copy " << i);
            const Drift drift = CopyDrift(i, t);
            const double d = std::sqrt(drift.ax * drift.ax + drift.by * drift.by) / 8;
            const double angle = static_cast<float>(t + i / 8.0), scale = static_cast<float>(0.5 + d);
            using namespace testsupport;
            const Mat4 m = Ortho(-1, 1, -1, 1, -10, 10) * Scaling(scale, scale, scale) *
                           Translation(static_cast<float>(drift.ax / 8), static_cast<float>(drift.by / 8), 0) *
                           Rotation(angle, 1, 0, 0) * Rotation(angle, 0, 1, 0) * Rotation(angle, 0, 0, 1);
            std::vector<WindowXY> corners;
            for (Vec v : {Vec{0, 0, 0}, Vec{1, 0, 0}, Vec{0, 1, 0}}) {
                const WindowPoint w = Project(m, v);
                corners.push_back({w.x, w.y});
            }
            for (int v : MatchCorners(*copies[i - 1], corners, 0.05)) EXPECT_GE(v, 0) << "copy corner misplaced";

            // The flare's two triangles: (-ax, -by) +- (0.2, 0.25), the
            // picture's top-left texel at the top-left corner.
            const double fx = -drift.ax, fy = -drift.by;
            const std::vector<WindowXY> first = {Window(fx - 0.2, fy + 0.25), Window(fx + 0.2, fy - 0.25), Window(fx + 0.2, fy + 0.25)};
            const std::vector<WindowXY> second = {Window(fx - 0.2, fy + 0.25), Window(fx - 0.2, fy - 0.25), Window(fx + 0.2, fy - 0.25)};
            const double texFirst[3][2] = {{0, 0}, {1, 1}, {1, 0}}, texSecond[3][2] = {{0, 0}, {0, 1}, {1, 1}};
            for (int half = 0; half < 2; ++half) {
                const FeedbackPrimitive& p = *flares[2 * (i - 1) + half];
                const auto match = MatchCorners(p, half == 0 ? first : second, 0.05);
                for (int k = 0; k < 3; ++k) {
                    ASSERT_GE(match[k], 0) << "flare corner misplaced";
                    const auto& tex = p.vertices[match[k]].tex;
                    EXPECT_NEAR(tex[0], (half == 0 ? texFirst : texSecond)[k][0], 1e-6);
                    EXPECT_NEAR(tex[1], (half == 0 ? texFirst : texSecond)[k][1], 1e-6);
                }
            }
        }
        // The four sparks spawned last, one under each flare.
        const effects::Spark* spark = effects::detail::LensSparkList().tail;
        for (int i = 4; i >= 1; --i, spark = spark->prev) {
            ASSERT_NE(spark, nullptr);
            const Drift drift = CopyDrift(i, t);
            EXPECT_NEAR(spark->x, -drift.ax, 1e-6) << "spark " << i;
            EXPECT_NEAR(spark->y, -drift.by, 1e-6) << "spark " << i;
            EXPECT_EQ(spark->size, 1.0f);
        }
    }
}

// Flare 3 sits at about (-0.74, -0.02), left of the overlay: its picture
// is added upright, (0.9, 0.9, 1) times the texel, its marked edge at the
// top (probes where red and green stay below saturation). The overlay shows the
// picture from s = 0.1 at its left edge, blended by the picture's alpha.
TEST_F(LensScene, FlarePictureAndOverlayShowWhereAndHowTheyAreDrawn) {
    const float t = 700;
    // One frame drawn twice from the same start: once with a black flare
    // picture and a clear overlay, once with the test pictures.
    const scenetest::PlainAndPictured frames = scenetest::DrawPlainAndPictured(
        {{"lens4.raw", 128, 128, 3, 150, {0, 0, 0, 255}},
         {"try.raw", 512, 384, 4, 180, {0, 0, 0, 0}}},
        5, effects::LoadLensScene, [t] { effects::DrawLensScene(t); });
    const Drift drift = CopyDrift(3, t);
    const double fx = -drift.ax, fy = -drift.by;
    ASSERT_LT(fx + 0.1, -0.5) << "the flare's probes must lie left of the overlay";
    for (auto [u, v] : {std::pair{0.25, 0.25}, {0.25, 0.06}, {0.6, 0.3}, {0.8, 0.45}}) {
        SCOPED_TRACE(testing::Message() << "flare texel " << u << ", " << v);
        const float x = static_cast<float>(fx - 0.2 + 0.4 * u), y = static_cast<float>(fy + 0.25 - 0.5 * v);
        const auto plain = scenetest::ScreenPixel(frames.plain, x, y);
        const Colour texel = PictureColour(u, v, 150);
        const Colour sum{plain[0] / 255.0 + 0.9 * texel.r, plain[1] / 255.0 + 0.9 * texel.g, plain[2] / 255.0 + texel.b};
        ASSERT_LT(std::max(sum.r, sum.g), 0.98) << "probe saturates";
        EXPECT_TRUE(RgbNear(scenetest::ScreenPixel(frames.pictured, x, y), sum));
    }
    for (auto [x, y] : {std::pair{-0.45f, -0.6f}, {0.6f, 0.5f}, {0.6f, -0.5f}}) {
        SCOPED_TRACE(testing::Message() << "overlay at " << x << ", " << y);
        const auto plain = scenetest::ScreenPixel(frames.plain, x, y);
        const Colour c = PictureColour(0.1 + 0.9 * (x + 0.5) / 1.5, (0.8 - y) / 1.6, 180);
        auto blend = [&](uint8_t under, double over) { return under / 255.0 * (1 - c.a) + over * c.a; };
        EXPECT_TRUE(RgbNear(scenetest::ScreenPixel(frames.pictured, x, y),
                            {blend(plain[0], c.r), blend(plain[1], c.g), blend(plain[2], c.b)}));
    }
}

// The background picture at a point left of the overlay that no flare
// covers, under the fade-in 1 - t/16.
TEST_F(LensScene, FadesInFromBlackUntilT16) {
    struct Case {
        float t;
        double visible;
    };
    const Case cases[] = {{0, 0}, {8, 0.5}, {12, 0.75}, {16, 1}, {100, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        // A probe clear of every flare (half-extents 0.2 x 0.25).
        std::pair<float, float> probe{2, 2};
        for (auto [x, y] : {std::pair{-0.8f, -0.6f}, {-0.8f, 0.6f}, {-0.9f, 0.0f}}) {
            bool clear = true;
            for (int i = 1; i <= 4; ++i) {
                const Drift d = CopyDrift(i, c.t);
                clear = clear && (std::fabs(x + d.ax) > 0.25 || std::fabs(y + d.by) > 0.3);
            }
            if (clear && probe.first > 1) probe = {x, y};
        }
        ASSERT_LT(probe.first, 1);
        scenetest::BeginFrame();
        effects::DrawLensScene(c.t);
        const Colour bg = PictureColour((probe.first + 1) / 2, (0.8 - probe.second) / 1.6, 90);
        EXPECT_TRUE(RgbNear(scenetest::PixelAt(probe.first, probe.second),
                            {bg.r * c.visible, bg.g * c.visible, bg.b * c.visible}));
    }
}

// The white start spark saturates the centre; the overlay is blended over it.
TEST_F(LensScene, WhiteStartSparkShowsAtTheCentreInTheFirstFrame) {
    effects::DrawLensScene(16);
    const Colour c = PictureColour(0.1 + 0.9 * 0.55 / 1.5, 0.85 / 1.6, 180);
    const Colour inside{(1 - c.a) + c.r * c.a, (1 - c.a) + c.g * c.a, (1 - c.a) + c.b * c.a};
    EXPECT_TRUE(RgbNear(scenetest::PixelAt(0.05f, -0.05f), inside));
    EXPECT_LT(scenetest::PixelAt(0.05f, -0.15f)[0] + 30, scenetest::PixelAt(0.05f, -0.05f)[0]);  // just outside it
}

TEST_F(LensScene, EachFrameSpawnsFourSparksAndTheStartSparkLives50Frames) {
    effects::DrawLensScene(1);
    EXPECT_EQ(effects::CountSparks(effects::detail::LensSparkList()), 1 + 4);
    for (int frame = 2; frame <= 51; ++frame) effects::DrawLensScene(static_cast<float>(frame));
    // The start spark went at its 51st update; every spawned spark has had
    // at most 50 updates and lives on.
    EXPECT_EQ(effects::CountSparks(effects::detail::LensSparkList()), 4 * 51);
    effects::DrawLensScene(52);
    EXPECT_EQ(effects::CountSparks(effects::detail::LensSparkList()), 4 * 51);  // frame 1's four died
    const effects::Spark* first = effects::detail::LensSparkList().head->next;
    EXPECT_NE(first->r, 1.0f) << "the start spark is gone";
}

}  // namespace
