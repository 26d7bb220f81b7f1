// Every first-half scene, drawn at a few moments of its timeline window:
// no GL error, and its frame counter grows by exactly one per call.
#include "core/shared.h"
#include "effects/frame_strips.h"
#include "effects/lens_scene.h"
#include "effects/rotating_text_scene.h"
#include "effects/scene_table.h"
#include "effects/star_scene.h"
#include "effects/tunnel_scene.h"
#include "tests/scenes_first/scene_assets.h"
#include "tests/support/gl_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// One scene and how to drive it. The counter is a pointer to member, so the same loop can watch a
// different field of SceneFrameCounters for each scene.
struct SceneCase {
    const char* name;
    std::function<void()> load;
    std::function<void(float demoTime)> draw;  // with the arguments the timeline passes
    int32_t effects::FrameCounters::*counter;
    std::vector<float> demoTimes;
};

TEST(FirstHalfScenes, DrawWithoutGlErrorAndCountEveryFrame) {
    testsupport::EnsureGlContext();
    // Held until the test ends, because each scene loads its files inside the loop.
    auto dir = scenetest::MakeAssetDir();
    core::FixedRandomSeed = true;
    // Each lambda turns demo time into the scene's own time: 640 gives the lens scene 4 * (640 -
    // 436) = 816, and 435.9 gives the star scene about 27.24, just inside its path limit of 27.25.
    const SceneCase scenes[] = {
        {"star", effects::LoadStarScene, [](float T) { effects::DrawStarScene(T / 16); },
         &effects::FrameCounters::star, {1, 100, 320, 392, 420, 435.9f}},
        {"lens", effects::LoadLensScene, [](float T) { effects::DrawLensScene(4 * (T - 436)); },
         &effects::FrameCounters::lens, {436.1f, 500, 640}},
        {"rotating text", effects::LoadRotatingTextScene,
         [](float T) { effects::DrawRotatingTextScene(T - 625, (T - 625) / 15); },
         &effects::FrameCounters::rotatingText, {625.1f, 700, 840}},
        {"tunnel", effects::LoadTunnelScene, [](float T) { effects::DrawTunnelScene(T - 600); },
         &effects::FrameCounters::tunnel, {840.1f, 900, 1035}},
    };
    for (const SceneCase& scene : scenes) {
        SCOPED_TRACE(scene.name);
        scene.load();
        // GL can hold several error flags and each call clears one, so this loops until none is
        // left; otherwise an error from loading would be blamed on the first draw.
        while (glGetError() != GL_NO_ERROR) {}
        for (float T : scene.demoTimes) {
            SCOPED_TRACE(T);
            // Rounds to the nearest whole index: T = 100 gives 13.5036, so 14.
            effects::AnimFrameIndex = static_cast<int32_t>(std::nearbyint(T / 7.405612244897959));
            scenetest::BeginFrame();
            // Read afresh before each draw, so the check doesn't depend on where the counter
            // starts.
            const int32_t before = effects::SceneFrameCounters.*scene.counter;
            scene.draw(T);
            EXPECT_EQ(effects::SceneFrameCounters.*scene.counter, before + 1);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
    }
}

}  // namespace
