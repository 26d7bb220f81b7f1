#include "effects/lens_scene.h"

#include "core/shared.h"
#include "tests/scenes_first/scene_assets.h"
#include "tests/support/gl_context.h"

#include <gtest/gtest.h>

namespace {

class LensScene : public scenetest::SceneSuite {
protected:
    void SetUp() override {
        core::SeedRandom(5);
        core::AnimFrameIndex = 59;
        effects::LoadLensScene();
        scenetest::BeginFrame();
    }
};

TEST_F(LensScene, FlaresMirrorTheCopiesStartPositions) {
    const Vec2 expected[] = {{0.6f, -0.2f}, {-0.2f, 0.2f}, {-0.4f, 0.3f}, {-0.6f, -0.1f}};
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const Vec2 flare = effects::detail::LensFlarePosition(i, 0);
        EXPECT_NEAR(flare.x, expected[i - 1].x, 1e-6);
        EXPECT_NEAR(flare.y, expected[i - 1].y, 1e-6);
    }
}

// The background (200, 120, 40) at a point nothing else covers, under the
// fade-in 1 - t/16.
TEST_F(LensScene, FadesInFromBlackUntilT16) {
    struct Case {
        float t;
        double visible;
    };
    const Case cases[] = {{0, 0}, {8, 0.5}, {12, 0.75}, {16, 1}, {100, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        scenetest::BeginFrame();
        effects::DrawLensScene(c.t);
        const auto pixel = scenetest::PixelAt(-0.8f, -0.6f);
        EXPECT_NEAR(pixel[0], 200 * c.visible, 3);
        EXPECT_NEAR(pixel[1], 120 * c.visible, 3);
        EXPECT_NEAR(pixel[2], 40 * c.visible, 3);
    }
}

TEST_F(LensScene, WhiteStartSparkShowsAtTheCentreInTheFirstFrame) {
    effects::DrawLensScene(16);
    // Inside the spark's half-extent 0.1, below the mesh: white added over the background.
    const auto inside = scenetest::PixelAt(0.05f, -0.05f);
    EXPECT_EQ(inside[0], 255);
    EXPECT_EQ(inside[1], 255);
    EXPECT_EQ(inside[2], 255);
    EXPECT_NEAR(scenetest::PixelAt(0.05f, -0.15f)[2], 40, 3);  // just outside it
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
