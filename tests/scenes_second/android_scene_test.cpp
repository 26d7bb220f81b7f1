#include "effects/android_scene.h"

#include "core/shared.h"
#include "tests/scenes_second/test_assets.h"
#include "tests/support/gl_context.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Shape k (file m<k+1>._3d) has its second vertex at y = 0.1 k; the first
// vertex (1, 0, 0) keeps every shape's scale at 1.
std::vector<Vec3> ShapeVertices(int k) {
    return {{1, 0, 0}, {0, 0.1f * k, 0}, {0, 0, -0.05f * k}};
}

class AndroidSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureGlContext();
        for (int k = 0; k < 8; ++k) {
            scenetest::WriteMesh("m" + std::to_string(k + 1) + "._3d", ShapeVertices(k), {{0, 1, 2}});
        }
        scenetest::WriteSolidPicture("osztext.raw", 256, 256, {255, 255, 255, 255}, 3);
        scenetest::WriteSolidPicture("android.raw", 512, 384, {0, 0, 0, 0}, 4);
        core::AnimFrameIndex = 100;
    }
    void WriteSceneWithEye(Vec3 eye) { scenetest::WriteEmptyScene("d1.p3d", eye); }

    testsupport::ScratchDir dir;
};

TEST_F(AndroidSceneTest, MorphsThroughTheShapesInALoop) {
    WriteSceneWithEye({0, 0, 50});
    effects::LoadAndroidScene();
    ASSERT_EQ(effects::detail::AndroidFigure().vertices.size(), 3u);
    struct MorphCase {
        float t;
        int from, to;
        double u;
    };
    const MorphCase cases[] = {
        {0.0f, 0, 1, 0.0}, {3.0f, 3, 4, 0.0}, {2.25f, 2, 3, 0.25},
        {7.5f, 7, 0, 0.5},   // halfway between m8._3d and m1._3d
        {40.0f, 0, 1, 0.0},  // five cycles later, back at m1._3d
    };
    for (const MorphCase& c : cases) {
        effects::detail::MorphAndroid(c.t);
        const Vec3 from = ShapeVertices(c.from)[1], to = ShapeVertices(c.to)[1];
        const Vec3& v = effects::detail::AndroidFigure().vertices[1];
        EXPECT_EQ(v.y, static_cast<float>(from.y + c.u * (static_cast<double>(to.y) - from.y))) << c.t;
        EXPECT_EQ(v.z, static_cast<float>(from.z + c.u * (static_cast<double>(to.z) - from.z))) << c.t;
        EXPECT_EQ(effects::detail::AndroidFigure().vertices[0].x, 1.0f);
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
        const int before = core::SceneFrameCounters.android;
        effects::DrawAndroidScene(1.0f);
        EXPECT_EQ(core::SceneFrameCounters.android, before + 1);
        const auto pixel = testsupport::ReadPixel(testsupport::PixelX(-0.9f), testsupport::PixelY(-0.9f));
        EXPECT_TRUE(scenetest::Near(pixel[0], c.red)) << c.distance << ": " << int(pixel[0]);
        EXPECT_TRUE(scenetest::Near(pixel[2], 255)) << c.distance;
    }
}

TEST_F(AndroidSceneTest, CrossHairsAreDrawnBlackOverTheOverlay) {
    WriteSceneWithEye({0, 0, 50});
    effects::LoadAndroidScene();
    effects::DrawAndroidScene(0.0f);
    // Pair 1's vertical line at x = 0.985 runs from y 0.695 down to 0.291.
    const auto onLine = testsupport::ReadPixel(testsupport::PixelX(0.985f), testsupport::PixelY(0.4f));
    EXPECT_LT(onLine[0], 40);
    EXPECT_LT(onLine[2], 40);
    const auto besideLine = testsupport::ReadPixel(testsupport::PixelX(0.95f), testsupport::PixelY(0.4f));
    EXPECT_GT(besideLine[2], 200);
}

}  // namespace
