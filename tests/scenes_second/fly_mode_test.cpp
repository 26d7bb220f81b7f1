#include "effects/fly_mode.h"

#include "core/shared.h"
#include "effects/city_data.h"
#include "effects/city_scene.h"
#include "tests/scenes_second/test_assets.h"
#include "tests/support/gl_context.h"
#include "tests/support/scratch_dir.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// Flat landscape at camera height `ground` and a magenta label.
class FlyModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureGlContext();
        scenetest::WriteSolidPicture("ifly.raw", 256, 128, {255, 0, 255, 255}, 4);
        testing::internal::CaptureStderr();   // the other city files are missing on purpose
        effects::LoadCityData();
        testing::internal::GetCapturedStderr();
        effects::CityCameraX = 0.0f;
        effects::CityRoll = 0.0f;
    }
    void SetGround(float height) {
        for (auto& row : effects::CamMap) row.fill(height);
    }
    void TearDown() override { SetGround(0.0f); }

    testsupport::ScratchDir dir;
};

TEST_F(FlyModeTest, MouseAtTheLeftEdgeRollsAndDriftsLeft) {
    effects::DrawFlyMode(0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(effects::CityRoll, -400.0f / 6.0f);
    EXPECT_EQ(effects::CityCameraX, 0.0f);   // the first frame drifts by the old roll, 0
    effects::DrawFlyMode(0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(effects::CityCameraX, -1.85185, 1e-5);
    effects::DrawFlyMode(400.0f, 0.0f, 0.0f);   // centred again: one more frame of the old roll
    EXPECT_NEAR(effects::CityCameraX, -3.70370, 1e-5);
    EXPECT_EQ(effects::CityRoll, 0.0f);
    effects::DrawFlyMode(400.0f, 0.0f, 0.0f);
    EXPECT_NEAR(effects::CityCameraX, -3.70370, 1e-5);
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

TEST_F(FlyModeTest, DrawsTheLabelAndCountsNothing) {
    const core::FrameCounters before = core::SceneFrameCounters;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    effects::DrawFlyMode(123.0f, 45.0f, 6.0f);
    EXPECT_EQ(std::memcmp(&before, &core::SceneFrameCounters, sizeof before), 0);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    const auto label = testsupport::ReadPixel(testsupport::PixelX(-0.6f), testsupport::PixelY(0.6f));
    EXPECT_TRUE(scenetest::Near(label[0], 255) && scenetest::Near(label[1], 0) && scenetest::Near(label[2], 255))
        << int(label[0]) << " " << int(label[1]) << " " << int(label[2]);
    const auto outside = testsupport::ReadPixel(testsupport::PixelX(-0.1f), testsupport::PixelY(0.9f));
    EXPECT_LT(outside[1] + 0, 60);
    EXPECT_FALSE(outside[0] > 200 && outside[2] > 200);
}

}  // namespace
