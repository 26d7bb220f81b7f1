#include "effects/rotating_text_scene.h"

#include "assets/raw_texture.h"
#include "core/shared.h"
#include "display/rect.h"
#include "effects/frame_strips.h"
#include "effects/motion_curves.h"
#include "effects/scene_table.h"

#include <GL/gl.h>

namespace effects {

namespace {

constexpr float kLayerHalfSize = 4;  // each layer is an 8 x 8 square before scaling

struct RotatingTextTextures {
    TextureId layer = 0;    // "rottext.raw", 256 x 256 RGB
    TextureId overlay = 0;  // "try3.raw", 512 x 384 RGBA
};

RotatingTextTextures RotatingTextTexture;

void LoadIdentityMatrices() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

}  // namespace

void LoadRotatingTextScene() {
    assets::LoadRawTexture256("rottext.raw", RotatingTextTexture.layer);
    assets::LoadRawTextureRgba("try3.raw", RotatingTextTexture.overlay, 512, 384);
}

void DrawRotatingTextScene(float t, float level) {
    // The level stays the colour of every layer; above 1 it is clamped.
    glColor3f(level, level, level);
    LoadIdentityMatrices();
    glBindTexture(GL_TEXTURE_2D, RotatingTextTexture.layer);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    // Bright texels cover what lies below, dark ones let it show through.
    glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
    for (int i = detail::kFirstTextLayer; i <= detail::kLastTextLayer; ++i) detail::DrawTextLayer(i, t);

    LoadIdentityMatrices();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, RotatingTextTexture.overlay);
    glColor4f(1, 1, 1, 1);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    display::DrawRect(-1, 0.8f, 0.5f, -0.8f);

    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    DrawFrameColumn(0.05f, 1.31f);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);

    ++SceneFrameCounters[kRotatingText];
}

namespace detail {

// Layers 31..40 have a negative scale: they show turned by a further 180
// degrees (no face culling), and layer 30 collapses to nothing.
void DrawTextLayer(int layer, float t) {
    LoadIdentityMatrices();
    glRotatef(static_cast<float>(t + 0.5 * layer), 0, 0, 1);
    const float s = static_cast<float>((30 - layer) / 10.0);
    glScalef(s, s, s);
    const double cx = MotionCurveA(static_cast<float>(2.0 * t + layer), 1, 1.0f);
    const double cy = MotionCurveB(static_cast<float>(t / 2.0 - layer), 3, 1.0f);
    glRotatef(static_cast<float>(8.0 * layer + t), 0, 0, 1);
    display::DrawRect(static_cast<float>(cx - kLayerHalfSize), static_cast<float>(cy + kLayerHalfSize),
                      static_cast<float>(cx + kLayerHalfSize), static_cast<float>(cy - kLayerHalfSize));
}

}  // namespace detail

}  // namespace effects
