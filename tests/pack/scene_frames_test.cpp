// Every scene of the table, loaded from the pack and drawn through the
// timeline's own dispatch at moments across its window: no GL error, and
// its own frame counter, no other, grows by exactly one per call.
#include "tests/pack/pack_reader.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/shared.h"
#include "effects/frame_strips.h"
#include "effects/scene_table.h"
#include "shell/demo.h"
#include "shell/timeline.h"
#include "tests/support/gl_context.h"

namespace packtest {
namespace {

// Nine moments from the window's first to its last, both included
// (the first window, open below, from T = 0).
std::vector<float> MomentsIn(const shell::SceneWindow& window) {
    const bool openBelow = std::isinf(window.lo);
    const float first = openBelow ? 0.0f : std::nextafter(window.lo, std::numeric_limits<float>::infinity());
    const float last = openBelow ? std::nextafter(window.hi, 0.0f) : window.hi;
    std::vector<float> moments;
    for (int k = 0; k < 8; ++k) moments.push_back(first + (last - first) * static_cast<float>(k) / 8);
    moments.push_back(last);
    return moments;
}

TEST(SceneFrames, EverySceneDrawsWithoutGlErrorAndCountsEachFrameInItsOwnCounter) {
    testsupport::EnsureGlContext();
    OpenPack();
    core::FixedRandomSeed = true;
    for (size_t i = 0; i < effects::kSceneCount; ++i) {
        SCOPED_TRACE(std::string(effects::kScenes[i].name));
        effects::kScenes[i].load();
        while (glGetError() != GL_NO_ERROR) {}
        for (float T : MomentsIn(shell::kSceneWindows[i])) {
            SCOPED_TRACE(T);
            effects::AnimFrameIndex = shell::AnimFrameIndexFor(T);
            testsupport::BeginFrame();
            effects::FrameCounters expected = effects::SceneFrameCounters;
            ++expected[i];
            shell::DrawSceneAt(i, T);
            EXPECT_EQ(effects::SceneFrameCounters, expected);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
    }
}

}  // namespace
}  // namespace packtest
