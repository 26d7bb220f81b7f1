#include "effects/android_scene.h"

#include "core/shared.h"
#include "effects/frame_strips.h"
#include "effects/scene_table.h"
#include "tests/scenes_second/test_assets.h"
#include "tests/support/feedback.h"
#include "tests/support/gl_context.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_picture.h"
#include "tests/support/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using testsupport::Colour;
using testsupport::FeedbackPrimitive;
using testsupport::PictureColour;
using testsupport::RgbNear;

constexpr uint8_t kEnvironmentKey = 70, kOverlayKey = 140;

// Shape k (file m<k+1>._3d) is one triangle that tilts a little more with
// every k; its first corner (1, 0, 0) keeps every shape's scale at 1.
std::vector<Vec3> ShapeVertices(int k) {
    return {{1, 0, 0}, {-0.5f, 0.8f - 0.05f * k, 0.1f * k - 0.3f}, {-0.4f, -0.6f, 0.5f - 0.08f * k}};
}

class AndroidSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureGlContext();
        for (int k = 0; k < 8; ++k) {
            scenetest::WriteMesh(std::string("m").append(std::to_string(k + 1)).append("._3d"), ShapeVertices(k), {{0, 1, 2}});
        }
        testsupport::WritePicture("osztext.raw", 256, 256, 3, kEnvironmentKey);
        testsupport::WritePicture("android.raw", 512, 384, 4, kOverlayKey);
        effects::AnimFrameIndex = 100;
    }
    void WriteSceneWithEye(Vec3 eye) { scenetest::WriteEmptyScene("d1.p3d", eye); }

    testsupport::ScratchDir dir;
};

// The figure's corner j at time t, worked out from the shape files and
// kept in floats, as the figure keeps it. (Held in doubles, the rounding to
// float can be lost: GCC 12's vectoriser drops the float-and-back round trip
// of a pair of doubles at -O2 and -O3.)
Vec3 MorphedCorner(int j, float t) {
    const double k = std::trunc(static_cast<double>(t)), u = t - k;
    const Vec3 a = ShapeVertices(static_cast<int>(k) % 8)[j], b = ShapeVertices((static_cast<int>(k) + 1) % 8)[j];
    return {static_cast<float>(a.x + u * (static_cast<double>(b.x) - a.x)), static_cast<float>(a.y + u * (static_cast<double>(b.y) - a.y)),
            static_cast<float>(a.z + u * (static_cast<double>(b.z) - a.z))};
}
testsupport::Vec Widened(const Vec3& v) { return {v.x, v.y, v.z}; }

TEST_F(AndroidSceneTest, MorphsThroughTheShapesInALoop) {
    WriteSceneWithEye({0, 0, 50});
    effects::LoadAndroidScene();
    ASSERT_EQ(effects::detail::AndroidFigure().vertices.size(), 3u);
    for (float t : {0.0f, 3.0f, 2.25f, 7.5f /* halfway from m8 back to m1 */, 40.0f /* five cycles on */}) {
        effects::detail::MorphAndroid(t);
        for (int j = 0; j < 3; ++j) {
            const Vec3 want = MorphedCorner(j, t);
            const Vec3& v = effects::detail::AndroidFigure().vertices[j];
            EXPECT_EQ(v.x, want.x) << t;
            EXPECT_EQ(v.y, want.y) << t;
            EXPECT_EQ(v.z, want.z) << t;
        }
    }
}

TEST_F(AndroidSceneTest, ShapeTooSmallForTheFigureIsReplacedByTheNearestThatFits) {
    WriteSceneWithEye({0, 0, 50});
    scenetest::WriteMesh("m3._3d", {{1, 0, 0}, {0, 0.5f, 0}}, {{0, 1, 1}});
    testing::internal::CaptureStderr();
    effects::LoadAndroidScene();
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("quorvel: android: m3._3d: 2 vertices, expected at least 3"), std::string::npos)
        << messages;
    ASSERT_EQ(effects::detail::AndroidFigure().vertices.size(), 3u);
    EXPECT_EQ(effects::detail::AndroidShapeSource(2), 1);
    EXPECT_EQ(effects::detail::AndroidShapeSource(3), 3);

    // At t = 2 the figure holds m2._3d instead of reading past the short
    // shape, and from there it morphs on towards m4._3d.
    effects::detail::MorphAndroid(2.0f);
    EXPECT_EQ(effects::detail::AndroidFigure().vertices[1].y, ShapeVertices(1)[1].y);
    effects::detail::MorphAndroid(2.5f);
    const float from = ShapeVertices(1)[1].y, to = ShapeVertices(3)[1].y;
    EXPECT_EQ(effects::detail::AndroidFigure().vertices[1].y,
              static_cast<float>(from + 0.5 * (static_cast<double>(to) - from)));
}

TEST(AndroidCrossHairs, StartWhereTheirSinesAndCosinesPutThem) {
    const auto c = effects::detail::CrossHairPositions(0.0f);
    EXPECT_FLOAT_EQ(c[0].y, 0.493f);
    EXPECT_FLOAT_EQ(c[0].x, 0.985f);
    EXPECT_FLOAT_EQ(c[1].y, 0.693f);
    EXPECT_FLOAT_EQ(c[1].x, 0.585f);
    EXPECT_FLOAT_EQ(c[2].y, 0.493f);
    EXPECT_FLOAT_EQ(c[2].x, 0.935f);
}

// Left of the overlay the background is (0.9, 0.9, 1.0); the wash-out adds
// to it only as the scene camera leaves (0, 0, 50).
TEST_F(AndroidSceneTest, WashOutGrowsWithTheEyesDistance) {
    struct WashCase {
        float distance;
        int red;
    };
    for (const WashCase& c : {WashCase{0, 230}, WashCase{75.7f, 230}, WashCase{101, 255}, WashCase{300, 255}}) {
        WriteSceneWithEye({c.distance, 0, 50});
        effects::LoadAndroidScene();
        const int before = effects::SceneFrameCounters[effects::kAndroid];
        effects::DrawAndroidScene(1.0f);
        EXPECT_EQ(effects::SceneFrameCounters[effects::kAndroid], before + 1);
        EXPECT_TRUE(RgbNear(testsupport::PixelAt(-0.9f, -0.9f), {c.red / 255.0, c.red / 255.0, 1})) << c.distance;
    }
}

// The cross-hair lines are black over the overlay picture, which is blended
// by its alpha over the white-blue background.
TEST_F(AndroidSceneTest, CrossHairsAreDrawnBlackOverTheOverlay) {
    WriteSceneWithEye({0, 0, 50});
    effects::LoadAndroidScene();
    scenetest::BeginFrame();
    effects::DrawAndroidScene(0.0f);
    // Pair 1's vertical line at x = 0.985 runs from y 0.695 down to 0.291.
    EXPECT_TRUE(RgbNear(testsupport::PixelAt(0.985f, 0.4f), {0, 0, 0}, 8));
    const Colour c = PictureColour((0.95 + 0.5) / 1.5, (0.8 - 0.4) / 1.6, kOverlayKey);
    EXPECT_TRUE(RgbNear(testsupport::PixelAt(0.95f, 0.4f),
                        {0.9 * (1 - c.a) + c.r * c.a, 0.9 * (1 - c.a) + c.g * c.a, (1 - c.a) + c.b * c.a}));
}

// The scene file's camera 40 behind the figure's place, looking along +y.
constexpr Vec3 kFigureEye{0, -40, 30};

// Where the figure's corners land: the file's camera (fov 60, scaled by
// 0.05), then x20 and a move of 1.5 along z on the projection, the shell
// x1.1 more; the model-view turns 32 t about x, y and z.
testsupport::Mat4 FigureProjection(bool shell) {
    using namespace testsupport;
    const Mat4 camera = Perspective(60, 4.0 / 3.0, 0.1, 100000) * Scaling(0.05, 0.05, 0.05) *
                        LookAt({kFigureEye.x, kFigureEye.y, kFigureEye.z}, {kFigureEye.x, kFigureEye.y + 10, kFigureEye.z}, {0, 0, 1});
    const Mat4 figure = camera * Scaling(20, 20, 20) * Translation(0, 0, 1.5);
    return shell ? figure * Scaling(1.1, 1.1, 1.1) : figure;
}
testsupport::Mat4 FigureTurn(float t) {
    const double angle = 32.0f * t;
    using testsupport::Rotation;
    return Rotation(angle, 1, 0, 0) * Rotation(angle, 0, 1, 0) * Rotation(angle, 0, 0, 1);
}

// The figure drawn at t2 after a frame at t1: its corners and its shell's
// where the matrices put them, colours 1 and 0.1, and the environment
// coordinate of every corner the turned unit normal of the figure as it was
// at t1 (normals follow the morph one frame late). Its pixels show that
// texel of the environment picture (the shell may add a tenth), under the
// overlay picture blended by its alpha.
TEST_F(AndroidSceneTest, FigureAndShellAreDrawnWhereAndAsTheMatricesSay) {
    WriteSceneWithEye(kFigureEye);
    const float t1 = 1.3f, t2 = 2.6f;
    const testsupport::Vec c0 = Widened(MorphedCorner(0, t1)), c1 = Widened(MorphedCorner(1, t1)),
                          c2 = Widened(MorphedCorner(2, t1));
    const testsupport::Vec normal = testsupport::Normalised(
        testsupport::Cross({c1.x - c0.x, c1.y - c0.y, c1.z - c0.z}, {c2.x - c0.x, c2.y - c0.y, c2.z - c0.z}));
    const testsupport::Clip env = testsupport::Apply(FigureTurn(t2), normal);

    effects::LoadAndroidScene();
    scenetest::BeginFrame();
    effects::DrawAndroidScene(t1);
    const auto primitives = testsupport::CaptureFeedback([&] { effects::DrawAndroidScene(t2); });
    std::vector<testsupport::WindowXY> corners[2];
    for (int shell = 0; shell < 2; ++shell) {
        for (int j = 0; j < 3; ++j) {
            const testsupport::Clip c = testsupport::Apply(FigureProjection(shell) * FigureTurn(t2), Widened(MorphedCorner(j, t2)));
            ASSERT_TRUE(testsupport::InsideView(c));
            const testsupport::WindowPoint w = testsupport::ToWindow(c);
            corners[shell].push_back({w.x, w.y});
        }
    }
    int found[2] = {};
    for (const FeedbackPrimitive& p : primitives) {
        if (p.kind != FeedbackPrimitive::Kind::Polygon || p.vertices.size() != 3 || std::fabs(p.vertices[0].w - 1) < 1e-6) continue;
        const int shell = p.vertices[0].colour[0] < 0.5;
        ++found[shell];
        SCOPED_TRACE(shell ? "shell" : "figure");
        for (int v : testsupport::MatchCorners(p, corners[shell], 0.05)) {
            ASSERT_GE(v, 0) << "corner not where the matrices put it";
            for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(p.vertices[v].colour[ch], shell ? 0.1 : 1.0, 1e-6);
            EXPECT_NEAR(p.vertices[v].tex[0], env.x, 1e-5);
            EXPECT_NEAR(p.vertices[v].tex[1], env.y, 1e-5);
        }
    }
    EXPECT_EQ(found[0], 1);
    EXPECT_EQ(found[1], 1);

    // The same two frames drawn: inside the figure, the environment texel.
    effects::LoadAndroidScene();
    scenetest::BeginFrame();
    effects::DrawAndroidScene(t1);
    effects::DrawAndroidScene(t2);
    const double u = env.x - std::floor(env.x), v = env.y - std::floor(env.y);
    ASSERT_TRUE(u > 0.05 && u < 0.95 && v > 0.05 && v < 0.95 && std::fabs(v - testsupport::kMarkedEdge) > 0.05);
    const Colour texel = PictureColour(u, v, kEnvironmentKey);
    const double x = (corners[0][0].x + corners[0][1].x + corners[0][2].x) / 3;
    const double y = (corners[0][0].y + corners[0][1].y + corners[0][2].y) / 3;
    const double ndcX = x / 320 - 1, ndcY = y / 240 - 1;
    ASSERT_LT(ndcY, 0.25) << "the probe must lie below the cross-hairs";
    const Colour over = PictureColour((ndcX + 0.5) / 1.5, (0.8 - ndcY) / 1.6, kOverlayKey);
    const auto pixel = testsupport::ReadPixel(static_cast<int>(x), testsupport::kTestHeight - 1 - static_cast<int>(y));
    const double channel[3] = {texel.r, texel.g, texel.b}, overlay[3] = {over.r, over.g, over.b};
    for (int ch = 0; ch < 3; ++ch) {
        const double under = overlay[ch] * over.a;
        EXPECT_GE(pixel[ch], 255 * (channel[ch] * (1 - over.a) + under) - 3) << "channel " << ch;
        EXPECT_LE(pixel[ch], 255 * (1.1 * channel[ch] * (1 - over.a) + under) + 3) << "channel " << ch;
    }
}

}  // namespace
