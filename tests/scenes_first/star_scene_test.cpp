#include "effects/star_scene.h"

#include "core/shared.h"
#include "effects/scene_renderer.h"
#include "tests/scenes_first/scene_assets.h"
#include "tests/support/gl_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

class StarScene : public scenetest::SceneSuite {
protected:
    void SetUp() override {
        core::FixedRandomSeed = true;
        effects::LoadStarScene();
        scenetest::BeginFrame();
    }

    // DrawStarScene takes t; the 2-D layers run at t' = t + 0.01.
    static void DrawAtLayerTime(double layerTime) {
        effects::DrawStarScene(static_cast<float>(layerTime - 0.01));
    }

};

// Logo red (additive, colour a/2) at the centre; picture green (alpha a,
// colour a) at the right, over a black background.
TEST_F(StarScene, PictureAndLogoFadeWithLayerTime) {
    struct Case {
        double layerTime;
        int logoRed;       // at (0, 0)
        int pictureGreen;  // at (0.7, 0)
    };
    const Case cases[] = {
        {19.4, 0, 0},       {19.9, 64, 0},   {20.4, 128, 0},  {23.0, 128, 0},
        {23.5, 64, 0},      {24.0, 0, 64},   {24.5, 0, 255},  {25.5, 0, 255},
        {26.0, 0, 64},      {26.5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layerTime);
        scenetest::BeginFrame();
        DrawAtLayerTime(c.layerTime);
        EXPECT_NEAR(scenetest::PixelAt(0, 0)[0], c.logoRed, 3);
        EXPECT_NEAR(scenetest::PixelAt(0.7f, 0)[1], c.pictureGreen, 3);
    }
}

TEST_F(StarScene, ClosingFadeDarkensTheBandFromLayerTime26_3) {
    // Red of a white picture left on screen at (0.7, 0): the last of the
    // wide picture (alpha 1 - (t' - 25.5)) and the fade (t' - 26.3) * 2 over it.
    struct Case {
        double layerTime;
        double red;
    };
    const Case cases[] = {{26.3, 255 * 0.8}, {26.55, 255 * 0.5}, {26.8, 0}, {27.2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layerTime);
        scenetest::BeginFrame();
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        effects::ClearOnDraw = false;
        DrawAtLayerTime(c.layerTime);
        EXPECT_NEAR(scenetest::PixelAt(0.7f, 0)[0], c.red, 3);
        EXPECT_EQ(scenetest::PixelAt(0.7f, 0.9f)[0], 255);  // outside the band
    }
}

TEST_F(StarScene, OnlyTheFirstObjectMayClear) {
    // Red left from before: object 0 clears it, object 1 (the square, tinted
    // (1, 0.7, 0.7)) is added, and the later objects must not clear again.
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    effects::ClearOnDraw = true;
    DrawAtLayerTime(0.01);
    EXPECT_FALSE(effects::ClearOnDraw);
    const auto square = scenetest::PixelAt(-0.65f, -0.61f);
    EXPECT_EQ(square[0], 255);
    EXPECT_NEAR(square[1], 178, 3);
    EXPECT_EQ(scenetest::PixelAt(0.5f, 0.5f)[0], 0);
}

TEST_F(StarScene, SparkListKeepsItsStartSparkUntilLayerTime5) {
    DrawAtLayerTime(4.99);
    EXPECT_EQ(effects::CountSparks(effects::detail::StarSparkList()), 1);
}

TEST_F(StarScene, FirstSparkPassRemovesTheStartSparkThenSpawnsFour) {
    const double layerTime = 5.5;
    DrawAtLayerTime(layerTime);
    const effects::SparkList& list = effects::detail::StarSparkList();
    ASSERT_EQ(effects::CountSparks(list), 4);
    const float tl = static_cast<float>(static_cast<float>(layerTime - 0.01) + 0.01);
    for (const effects::Spark* s = list.head->next; s; s = s->next) {
        EXPECT_FLOAT_EQ(s->x, static_cast<float>((tl - 6.0) * 1.3));
        EXPECT_FLOAT_EQ(s->y, static_cast<float>((tl - 6.0) / 8 + 0.3));
        EXPECT_FLOAT_EQ(s->size, static_cast<float>(1 - (tl - 6.0) / 1.2));
        EXPECT_EQ(s->r, s->g);
        EXPECT_EQ(s->b, 1.0f);
        EXPECT_LE(s->vy, -0.007f);
        EXPECT_GE(s->vy, -0.01199f);
    }
}

TEST_F(StarScene, TrailEndsOnItsOwnAfterLayerTime7_2) {
    for (int frame = 0; frame < 200; ++frame) DrawAtLayerTime(7.3);
    // Sparks spawned at size <= 0 live for one update: only the last four remain.
    EXPECT_EQ(effects::CountSparks(effects::detail::StarSparkList()), 4);
}

}  // namespace
