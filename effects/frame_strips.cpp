// Three thumbnails of the animated frame pictures: the frame of the current
// moment between the frames 59 steps before and after it. Anchors are
// measured from the screen's top-left corner, x right and y down.
#include "effects/frame_strips.h"

#include "core/shared.h"
#include "display/rect.h"

#include <GL/gl.h>

#include <algorithm>

namespace effects {

std::array<TextureId, kAnimFrameCount> AnimFrameTextures{};
int32_t AnimFrameIndex = 0;

namespace {

constexpr int32_t kFrameStep = 59;
// The cell shows the texture from 0 to 0.98 in both directions.
constexpr display::TexRect kCellTexture{0.0f, 0.0f, 0.98f, 0.98f};

// A frame number outside the loaded pictures shows the nearest one.
TextureId FrameTexture(int32_t frame) {
    const int32_t clamped = std::clamp<int32_t>(frame, 0, kAnimFrameCount - 1);
    return AnimFrameTextures[clamped];
}

}  // namespace

void DrawFrameCell(int32_t frame, float x, float y) {
    const float left = static_cast<float>(x - 1.0);
    const float right = static_cast<float>(x - 0.8);
    const float top = static_cast<float>(1.0 - y);
    const float bottom = static_cast<float>(0.85 - y);

    glBindTexture(GL_TEXTURE_2D, FrameTexture(frame));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glDisable(GL_DEPTH_TEST);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    display::DrawRect(left, top, right, bottom, kCellTexture);

    // Black outline as four separate segments.
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glColor3f(0.0f, 0.0f, 0.0f);
    glBegin(GL_LINES);
        glVertex2f(left, top);     glVertex2f(right, top);
        glVertex2f(left, top);     glVertex2f(left, bottom);
        glVertex2f(left, bottom);  glVertex2f(right, bottom);
        glVertex2f(right, bottom); glVertex2f(right, top);
    glEnd();
    glEnable(GL_TEXTURE_2D);
}

void DrawFrameStrip(float x, float y) {
    // The joining line runs through the cells' vertical middle, with the
    // caller's matrices; it shows in the two gaps between the cells.
    const float lineY = static_cast<float>(0.925 - y);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glColor3f(0.0f, 0.0f, 0.0f);
    glBegin(GL_LINES);
        glVertex2f(static_cast<float>(x - 1.0), lineY);
        glVertex2f(static_cast<float>(x - 0.3), lineY);
    glEnd();
    glEnable(GL_TEXTURE_2D);

    const float middleX = static_cast<float>(x + 0.25);
    const float lastX = static_cast<float>(middleX + 0.25);
    DrawFrameCell(AnimFrameIndex - kFrameStep, x, y);
    DrawFrameCell(AnimFrameIndex, middleX, y);
    DrawFrameCell(AnimFrameIndex + kFrameStep, lastX, y);
}

void DrawFrameColumn(float x, float y) {
    const float middleY = static_cast<float>(y + 0.167);
    const float lastY = static_cast<float>(middleY + 0.167);
    DrawFrameCell(AnimFrameIndex - kFrameStep, x, y);
    DrawFrameCell(AnimFrameIndex, x, middleY);
    DrawFrameCell(AnimFrameIndex + kFrameStep, x, lastY);
}

}  // namespace effects
