#include "effects/city_data.h"
#include "effects/city_scene.h"

#include "core/shared.h"
#include "display/loading_screen.h"
#include "tests/scenes_second/test_assets.h"
#include "tests/support/gl_context.h"
#include "tests/support/scratch_dir.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using effects::CamMap;

constexpr int kMapBytes = 256 * 256;

void ClearCamMap() {
    for (auto& row : CamMap) row.fill(0.0f);
}

TEST(CityGrid, WorldPositionsWrapIntoTheGrid) {
    const std::pair<int, int> cases[] = {{-127, 0}, {128, 255}, {129, 0}, {-128, 255}, {0, 127}, {-383, 0}};
    for (auto [world, grid] : cases) EXPECT_EQ(effects::CityGridIndex(world), grid) << world;
}

TEST(CityLightFalloff, FadesLinearlyWithDistanceAndGoesNegative) {
    const std::pair<float, float> cases[] = {{0, 1.5f}, {16, 0.75f}, {32, 0.0f}, {40, -0.375f}};
    for (auto [distance, expected] : cases) {
        EXPECT_NEAR(effects::CityLightFalloff(3 + distance * 0.6f, 5 + distance * 0.8f, 3, 5), expected, 1e-6)
            << distance;
    }
}

// Columns 126, 127 and 128 (world x -1, 0 and 1) of rows 127 and 128 (world y 0 and 1).
TEST(CityGroundHeight, SamplesTowardZeroAroundTheCamera) {
    ClearCamMap();
    for (int row : {127, 128}) {
        CamMap[row][126] = 5.0f;
        CamMap[row][127] = 1.0f;
        CamMap[row][128] = 2.0f;
    }
    CamMap[128][127] = 3.0f;
    struct GroundCase {
        float cx, cy, expected;
    };
    const GroundCase cases[] = {
        {0.0f, 0.0f, 1.0f},
        {-0.3f, 0.0f, 0.7f},      // extrapolates from world x 0 and 1, not x -1 and 0
        {-1.5f, 0.0f, 7.0f},      // columns 126 and 127 with fx = -0.5
        {0.25f, 0.0f, 1.25f},
        {0.0f, 0.5f, 2.0f},       // halfway to row 128's 3.0
        {256.0f, 256.0f, 1.0f},   // the landscape repeats every 256 cells
    };
    for (const GroundCase& c : cases) {
        EXPECT_NEAR(effects::detail::CityGroundHeight(c.cx, c.cy), c.expected, 1e-6) << c.cx << ", " << c.cy;
    }
    ClearCamMap();
}

TEST(CityPatchOrigin, RoundsHalvesToEven) {
    struct OriginCase {
        float cx, cy;
        int x, y;
    };
    const OriginCase cases[] = {
        {0.0f, 454.5f, -32, 422},   // the city scene at t = 0
        {0.5f, 455.5f, -32, 424},
        {1.5f, -0.5f, -30, -32},
        {-2.6f, 10.49f, -35, -22},
    };
    for (const OriginCase& c : cases) {
        const auto origin = effects::detail::CityPatchOrigin(c.cx, c.cy);
        EXPECT_EQ(origin.x, c.x) << c.cx;
        EXPECT_EQ(origin.y, c.y) << c.cy;
    }
}

// Every map and picture written small and plain: a grey colour map, a white
// ground, a black caption, a white names band, red / green / blue credits.
class CityTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureGlContext();
        testsupport::WriteFile("cammap.map", std::vector<uint8_t>(kMapBytes, 50));
        testsupport::WriteFile("automap.map", std::vector<uint8_t>(kMapBytes, 0));
        testsupport::WriteFile("grid.map", std::vector<uint8_t>(kMapBytes, 9));
        std::vector<uint8_t> colours(kMapBytes * 4, 128);
        for (int i = 4; i < 8; ++i) colours[i] = static_cast<uint8_t>(i * 10);
        testsupport::WriteFile("colormap.map", colours);
        for (const char* name : {"0.ra", "1.ra", "2.ra", "3.ra", "bkg.raw"}) {
            scenetest::WriteSolidPicture(name, 256, 256, {255, 255, 255, 255}, 3);
        }
        scenetest::WriteSolidPicture("racs2.raw", 64, 384, {255, 0, 0, 255}, 4);
        scenetest::WriteSolidPicture("crw1.raw", 64, 384, {0, 255, 0, 255}, 4);
        for (const char* name : {"crw2.raw", "crw3.raw", "crw4.raw"}) {
            scenetest::WriteSolidPicture(name, 64, 384, {0, 0, 255, 255}, 4);
        }
        scenetest::WriteSolidPicture("gracsv.raw", 512, 32, {0, 0, 0, 255}, 4);
        scenetest::WriteSolidPicture("nevek.raw", 2048, 32, {255, 255, 255, 255}, 3);
        scenetest::WriteSolidPicture("ifly.raw", 256, 128, {255, 0, 255, 255}, 4);
        core::FixedRandomSeed = true;
    }
    void TearDown() override { ClearCamMap(); }

    testsupport::ScratchDir dir;
};

TEST_F(CityTest, LoaderReadsTheMapsAndAdvancesSeventeenSteps) {
    std::vector<uint8_t> cam(kMapBytes, 0);
    cam[2 * 256 + 3] = 255;
    testsupport::WriteFile("cammap.map", cam);
    const int before = display::LoadProgressSteps;
    effects::LoadCityData();
    EXPECT_EQ(display::LoadProgressSteps, before + 17);
    EXPECT_FLOAT_EQ(CamMap[2][3], 25.5f);
    EXPECT_FLOAT_EQ(CamMap[2][4], 0.0f);
    EXPECT_EQ(effects::ColorMap[0][1], (std::array<uint8_t, 4>{40, 50, 60, 70}));
    EXPECT_EQ(effects::ColorMap[0][0][0], 128);
    EXPECT_EQ(effects::GridMap[kMapBytes - 1], 9);
    for (int i = 0; i < effects::kCityStarCount; ++i) {
        const effects::CityStar& s = effects::CityStars[i];
        ASSERT_TRUE(s.x >= -4000 && s.x <= 3999 && s.x == std::trunc(s.x)) << i;
        ASSERT_TRUE(s.y >= -4000 && s.y <= 3999 && s.y == std::trunc(s.y)) << i;
        ASSERT_TRUE(s.z >= -220 && s.z <= 579 && s.z == std::trunc(s.z)) << i;
        ASSERT_TRUE(s.grey >= 0.5f && s.grey <= 0.9995f) << i;
    }
}

TEST_F(CityTest, ShortMapIsReportedAndKeepsTheSharedBufferBehaviour) {
    testsupport::WriteFile("automap.map", std::vector<uint8_t>(1000, 7));
    testing::internal::CaptureStderr();
    effects::LoadCityData();
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("quorvel: city: automap.map: 1000 bytes, expected 65536"), std::string::npos)
        << messages;
    EXPECT_FLOAT_EQ(effects::AutoMap[0][999 % 256], 0.7f);
    EXPECT_FLOAT_EQ(effects::AutoMap[3][999 - 3 * 256], 0.7f);
    EXPECT_FLOAT_EQ(effects::AutoMap[3][1000 - 3 * 256], 5.0f);   // the cam-map byte 50 is still there
    EXPECT_FLOAT_EQ(effects::AutoMap[255][255], 5.0f);
}

TEST_F(CityTest, DriftUsesThePreviousFramesRoll) {
    effects::LoadCityData();
    effects::CityCameraX = 0.0f;
    effects::CityRoll = 10.0f;
    effects::DrawCityView(0.0f, 20.0f, 100.0f, std::nullopt);
    EXPECT_FLOAT_EQ(effects::CityCameraX, 0.1f);
    EXPECT_EQ(effects::CityRoll, 20.0f);
    effects::DrawCityView(0.0f, 20.0f, 100.0f, std::nullopt);
    EXPECT_FLOAT_EQ(effects::CityCameraX, 0.3f);
    EXPECT_FLOAT_EQ(effects::detail::CityEyeHeight(), 8.0f);   // ground 5.0 + 3
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

// At t = 3.5: "racs2.raw" (red) at a = 1.5, clamped to opaque, then
// "crw1.raw" (green) at a = 0.5 over it; the later pictures are below 0.
TEST_F(CityTest, CreditsColumnFadesItsPicturesInTurn) {
    effects::LoadCityData();
    const int before = core::SceneFrameCounters.city;
    effects::DrawCityScene(3.5f);
    EXPECT_EQ(core::SceneFrameCounters.city, before + 1);
    const auto pixel = testsupport::ReadPixel(testsupport::PixelX(0.86f), testsupport::PixelY(0.0f));
    EXPECT_TRUE(scenetest::Near(pixel[0], 128)) << int(pixel[0]);
    EXPECT_TRUE(scenetest::Near(pixel[1], 64)) << int(pixel[1]);
    EXPECT_TRUE(scenetest::Near(pixel[2], 0)) << int(pixel[2]);
    GLint dst = 0;
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);   // no names band before t = 4
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

// The band adds white at its middle over the opaque black caption, until t = 13.8.
TEST_F(CityTest, NamesBandScrollsUntilItsEnd) {
    effects::LoadCityData();
    struct BandCase {
        float t;
        int grey;
    };
    for (const BandCase& c : {BandCase{13.7f, 255}, BandCase{13.8f, 0}, BandCase{14.0f, 0}}) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        effects::DrawCityScene(c.t);
        const auto pixel = testsupport::ReadPixel(testsupport::PixelX(0.049375f), testsupport::PixelY(-0.67f));
        EXPECT_TRUE(scenetest::Near(pixel[1], c.grey, 8)) << c.t << ": " << int(pixel[1]);
        GLint dst = 0;
        glGetIntegerv(GL_BLEND_DST, &dst);
        EXPECT_EQ(dst, GL_ONE) << c.t;
    }
}

// The camera looks along +y from 3 units over flat ground: the lit ground
// fills the lower half, the sky above is black fading to dark blue.
TEST_F(CityTest, ViewShowsLitGroundUnderADarkSky) {
    effects::LoadCityData();
    effects::CityCameraX = 0.0f;
    effects::CityRoll = 0.0f;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    effects::DrawCityView(0.0f, 0.0f, 100.0f, std::nullopt);
    const auto ground = testsupport::ReadPixel(320, 470);
    EXPECT_GT(ground[0], 100);
    const auto sky = testsupport::ReadPixel(320, 2);
    EXPECT_LT(sky[0], 10);
    EXPECT_LT(sky[2], 10);
}

}  // namespace
