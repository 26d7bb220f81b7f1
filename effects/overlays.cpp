// Screen-aligned drawings in normalised device coordinates: the fade over
// the picture band (y -0.8..0.8), the frame overlay over the whole screen
// and the closing picture in the band.
#include "effects/overlays.h"

#include "assets/raw_texture.h"
#include "display/rect.h"

#include <GL/gl.h>

namespace effects {

TextureId FrameOverlayTexture = 0;
TextureId ClosingTexture = 0;

namespace {

constexpr float kBandTop = 0.8f;
constexpr float kBandBottom = -0.8f;

void LoadIdentityMatrices() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

}  // namespace

void DrawFade(float opacity) {
    LoadIdentityMatrices();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    // Opacities outside 0..1 are clamped by GL's colour clamp.
    glColor4f(0.0f, 0.0f, 0.0f, opacity);
    display::DrawRect(-1.0f, kBandTop, 1.0f, kBandBottom);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

void DrawFrameOverlay() {
    LoadIdentityMatrices();
    glDisable(GL_DEPTH_TEST);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, FrameOverlayTexture);
    // Nothing is restored: the next frame relies on the identity matrices
    // and on depth testing being off (the closing picture).
    display::DrawRect(-1.0f, 1.0f, 1.0f, -1.0f);
}

void LoadClosingPicture() {
    assets::LoadRawTextureRgb("ombra.raw", ClosingTexture, 512, 384);
}

void DrawClosingPicture() {
    // The matrices and the depth state are those the previous frame's
    // overlay left behind.
    glBindTexture(GL_TEXTURE_2D, ClosingTexture);
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    display::DrawRect(-1.0f, kBandTop, 1.0f, kBandBottom);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace effects
