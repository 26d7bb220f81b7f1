#include "effects/rotating_text_scene.h"

#include "core/shared.h"
#include "tests/scenes_first/scene_assets.h"
#include "tests/support/gl_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

class RotatingTextScene : public scenetest::SceneSuite {
protected:
    void SetUp() override {
        core::AnimFrameIndex = 100;
        effects::LoadRotatingTextScene();
        scenetest::BeginFrame();
    }
};

int LitPixels() {
    std::vector<uint8_t> rgba(testsupport::kTestWidth * testsupport::kTestHeight * 4);
    glFinish();
    glReadPixels(0, 0, testsupport::kTestWidth, testsupport::kTestHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int lit = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) lit += rgba[i] != 0;
    return lit;
}

TEST_F(RotatingTextScene, LayerThirtyCollapsesToNothing) {
    struct Case {
        int layer;
        bool visible;
    };
    const Case cases[] = {{29, true}, {30, false}, {31, true}, {40, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        scenetest::BeginFrame();
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        glColor3f(1, 1, 1);
        effects::detail::DrawTextLayer(c.layer, 10);
        EXPECT_EQ(LitPixels() > 0, c.visible);
    }
}

// A white layer texture: the stack at the centre climbs from black towards
// the level (each covering layer mixes level² + level·(1 - level)·below).
TEST_F(RotatingTextScene, StackFadesInWithLevel) {
    struct Case {
        float level;
        int low, high;
    };
    const Case cases[] = {{0, 0, 2}, {0.25f, 14, 66}, {0.5f, 62, 130}, {1, 252, 255}, {3, 252, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        scenetest::BeginFrame();
        effects::DrawRotatingTextScene(20, c.level);
        const int grey = scenetest::PixelAt(0, 0)[0];
        EXPECT_GE(grey, c.low);
        EXPECT_LE(grey, c.high);
    }
}

}  // namespace
