#include "effects/fly_mode.h"

#include "core/shared.h"
#include "effects/city_data.h"
#include "effects/city_scene.h"
#include "effects/scene_table.h"
#include "tests/scenes_second/test_assets.h"
#include "tests/support/gl_context.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_picture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// Flat landscape at camera height `ground` and the test picture as the label.
class FlyModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureGlContext();
        testsupport::WritePicture("ifly.raw", 256, 128, 4, 120);
        testing::internal::CaptureStderr();   // the other city files are missing on purpose
        effects::LoadCityData();
        testing::internal::GetCapturedStderr();
        effects::Scenes.city.cameraX = 0.0f;
        effects::Scenes.city.roll = 0.0f;
    }
    void SetGround(float height) {
        for (auto& row : effects::CamMap) row.fill(height);
    }
    void TearDown() override { SetGround(0.0f); }

    testsupport::ScratchDir dir;
};

TEST_F(FlyModeTest, MouseAtTheLeftEdgeRollsAndDriftsLeft) {
    effects::DrawFlyMode(0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(effects::Scenes.city.roll, -400.0f / 6.0f);
    EXPECT_EQ(effects::Scenes.city.cameraX, 0.0f);   // the first frame drifts by the old roll, 0
    effects::DrawFlyMode(0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(effects::Scenes.city.cameraX, -1.85185, 1e-5);
    effects::DrawFlyMode(400.0f, 0.0f, 0.0f);   // centred again: one more frame of the old roll
    EXPECT_NEAR(effects::Scenes.city.cameraX, -3.70370, 1e-5);
    EXPECT_EQ(effects::Scenes.city.roll, 0.0f);
    effects::DrawFlyMode(400.0f, 0.0f, 0.0f);
    EXPECT_NEAR(effects::Scenes.city.cameraX, -3.70370, 1e-5);
}

TEST_F(FlyModeTest, MouseHeightSetsAFloorUnderTheCamera) {
    struct FloorCase {
        float ground, climb, eye;
    };
    const FloorCase cases[] = {
        {0.0f, 0.0f, 3.0f},                            // follows the ground
        {0.0f, 600.0f * 479 / 480, 598.75f / 30},      // floor about 19.96
        {17.5f, 600.0f * 479 / 480, 20.5f},            // ground + 3 is above the floor
    };
    for (const FloorCase& c : cases) {
        SetGround(c.ground);
        effects::DrawFlyMode(400.0f, c.climb, 1.0f);
        EXPECT_NEAR(effects::detail::CityEyeHeight(), c.eye, 1e-5) << c.ground << " " << c.climb;
    }
}

// The label (x -1..-0.2, y 0.8..0.4) shows the picture from s 0 to 0.98,
// blended by its alpha over the sky; nothing else is left under it here.
TEST_F(FlyModeTest, DrawsTheLabelAndCountsNothing) {
    for (auto& row : effects::AutoMap) row.fill(-5000.0f);
    for (effects::CityStar& star : effects::CityStars) star = {0, -100000, 0, 1};
    const effects::FrameCounters before = effects::SceneFrameCounters;
    scenetest::BeginFrame();
    effects::DrawFlyMode(123.0f, 45.0f, 6.0f);
    EXPECT_EQ(std::memcmp(&before, &effects::SceneFrameCounters, sizeof before), 0);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    auto sky = [](double y) { return 0.12 * (1 - y) / 2; };
    for (auto [x, y] : {std::pair{-0.6f, 0.6f}, {-0.9f, 0.77f}, {-0.3f, 0.45f}}) {
        const testsupport::Colour c = testsupport::PictureColour(0.98 * (x + 1) / 0.8, (0.8 - y) / 0.4, 120);
        const testsupport::Colour expected{c.r * c.a, c.g * c.a, sky(y) * (1 - c.a) + c.b * c.a};
        EXPECT_TRUE(testsupport::RgbNear(testsupport::PixelAt(x, y), expected)) << x << ", " << y;
    }
    EXPECT_TRUE(testsupport::RgbNear(testsupport::PixelAt(-0.1f, 0.9f), {0, 0, sky(0.9)}, 1));
}

}  // namespace
