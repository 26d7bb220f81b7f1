// The city view and the city scene: a low flight over the endless landscape
// under a dark sky, among grey points, with the closing credits on top.
#include "effects/city_scene.h"

#include "core/shared.h"
#include "display/rect.h"
#include "effects/city_data.h"
#include "effects/motion_curves.h"
#include "effects/scene_state.h"
#include "effects/scene_table.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

namespace effects {

namespace {

constexpr int kPatchCells = 64;                  // cells per side of the drawn patch
constexpr int kPatchCorners = kPatchCells + 1;
constexpr float kCameraLift = 3.0f;              // eye height over the sampled ground
constexpr float kCaptionTop = -0.5864583f;
constexpr float kCaptionBottom = -0.753125f;
constexpr float kColumnLeft = 0.71875f;

// One terrain corner, prepared once per frame and shared by up to four cells.
struct PatchCorner {
    float z;
    float r, g, b;
};
PatchCorner Patch[kPatchCorners][kPatchCorners];   // [row][column]

// Black at the top, dark blue at the bottom; writes no depth.
void DrawSky() {
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glColor3f(0.0f, 0.0f, 0.0f);
    glDepthMask(GL_FALSE);
    glBegin(GL_TRIANGLES);
        glColor3f(0, 0, 0);     glVertex2f(-1, 1);
        glColor3f(0, 0, 0.12f); glVertex2f(1, -1);
        glColor3f(0, 0, 0);     glVertex2f(1, 1);
        glColor3f(0, 0, 0);     glVertex2f(-1, 1);
        glColor3f(0, 0, 0.12f); glVertex2f(-1, -1);
        glColor3f(0, 0, 0.12f); glVertex2f(1, -1);
    glEnd();
    glDepthMask(GL_TRUE);
}

// Heights and light-faded colours of the patch corners around the camera.
void PreparePatch(detail::PatchOrigin origin, float cx, float cy) {
    for (int r = 0; r < kPatchCorners; ++r) {
        const int vy = origin.y + r;
        const int gy = CityGridIndex(vy);
        for (int c = 0; c < kPatchCorners; ++c) {
            const int vx = origin.x + c;
            const int gx = CityGridIndex(vx);
            const double f = CityLightFalloff(static_cast<float>(vx), static_cast<float>(vy), cx, cy);
            const auto& rgb = ColorMap[gy][gx];
            Patch[r][c] = {AutoMap[gy][gx], static_cast<float>(rgb[0] * f / 255),
                           static_cast<float>(rgb[1] * f / 255), static_cast<float>(rgb[2] * f / 255)};
        }
    }
}

void EmitCorner(detail::PatchOrigin origin, int r, int c, float s, float t) {
    const PatchCorner& p = Patch[r][c];
    glColor3f(p.r, p.g, p.b);
    glTexCoord2f(s, t);
    glVertex3f(static_cast<float>(origin.x + c), static_cast<float>(origin.y + r), p.z);
}

// Every cell shows the whole ground texture; the second triangle's corner
// coordinates are those the landscape was made with.
void DrawTerrain(float cx, float cy) {
    const detail::PatchOrigin origin = detail::CityPatchOrigin(cx, cy);
    PreparePatch(origin, cx, cy);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, CityTexture.ground);
    glBegin(GL_TRIANGLES);
        for (int r = 0; r < kPatchCells; ++r) {
            for (int c = 0; c < kPatchCells; ++c) {
                EmitCorner(origin, r, c, 0, 0);
                EmitCorner(origin, r + 1, c + 1, 1, 1);
                EmitCorner(origin, r, c + 1, 1, 0);
                EmitCorner(origin, r, c, 0, 0);
                EmitCorner(origin, r + 1, c + 1, 0, 1);
                EmitCorner(origin, r + 1, c, 1, 1);
            }
        }
    glEnd();
}

// The grey points stay textured: each is tinted by the ground texel at (1, 1).
void DrawPoints() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexCoord2f(1.0f, 1.0f);
    glBegin(GL_POINTS);
        for (int i = 1; i < kCityStarCount; ++i) {
            const CityStar& star = CityStars[i];
            glColor3f(star.grey, star.grey, star.grey);
            glVertex3f(star.x, star.y, star.z);
        }
    glEnd();
}

// Fade-in over one unit from `start`, fade-out over one unit after `end`; unclamped.
float CreditAlpha(float t, double start, double end) {
    return static_cast<float>(t > end ? 1.0 - (t - end) : t - start);
}

void DrawCredits(float t) {
    glBindTexture(GL_TEXTURE_2D, CityTexture.caption);
    const float captionAlpha = CreditAlpha(t, 3, 14);
    glColor4f(captionAlpha, captionAlpha, captionAlpha, captionAlpha);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    display::DrawRect(-1.0f, kCaptionTop, kColumnLeft, kCaptionBottom);

    // The framing picture first, then the four credit pictures in turn over it.
    struct ColumnPicture {
        TextureId texture;
        double start, end;
    };
    const ColumnPicture column[] = {
        {CityTexture.creditsFrame, 2, 15}, {CityTexture.credits[0], 3, 6}, {CityTexture.credits[1], 6, 9},
        {CityTexture.credits[2], 9, 12},   {CityTexture.credits[3], 12, 15}};
    for (const ColumnPicture& picture : column) {
        const float a = CreditAlpha(t, picture.start, picture.end);
        glBindTexture(GL_TEXTURE_2D, picture.texture);
        glColor4f(a, a, a, a);
        display::DrawRect(kColumnLeft, 0.8f, 1.0f, -0.8f);
    }
}

// The names scroll through a band that is black at both ends and white in the middle.
void DrawNamesBand(float t) {
    glBlendFunc(GL_ONE, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, CityTexture.names);
    const float s = static_cast<float>((t - 4.0) / 10.0);
    if (s >= 0.98) return;
    const float sMid = static_cast<float>(s + 0.09);
    const float sEnd = static_cast<float>(s + 0.18);
    constexpr float kLeft = -0.62f, kMiddle = 0.049375f, kRight = kColumnLeft;
    auto corner = [](float grey, float u, float v, float x, float y) {
        glColor3f(grey, grey, grey);
        glTexCoord2f(u, v);
        glVertex2f(x, y);
    };
    glBegin(GL_TRIANGLES);
        corner(0, s, 0, kLeft, kCaptionTop);
        corner(1, sMid, 1, kMiddle, kCaptionBottom);
        corner(1, sMid, 0, kMiddle, kCaptionTop);
        corner(0, s, 0, kLeft, kCaptionTop);
        corner(0, s, 1, kLeft, kCaptionBottom);
        corner(1, sMid, 1, kMiddle, kCaptionBottom);
        corner(1, sMid, 0, kMiddle, kCaptionTop);
        corner(0, sEnd, 1, kRight, kCaptionBottom);
        corner(0, sEnd, 0, kRight, kCaptionTop);
        corner(1, sMid, 0, kMiddle, kCaptionTop);
        corner(1, sMid, 1, kMiddle, kCaptionBottom);
        corner(0, sEnd, 1, kRight, kCaptionBottom);
    glEnd();
}

}  // namespace

float CityLightFalloff(float x1, float y1, float x2, float y2) {
    const double dx = static_cast<double>(x1) - x2;
    const double dy = static_cast<double>(y1) - y2;
    return static_cast<float>(1.5 * (32.0 - std::sqrt(dx * dx + dy * dy)) / 32.0);
}

namespace detail {

// trunc, not floor: for negative cx the fraction is negative and the sample
// extrapolates from the pair of columns at trunc(cx) and trunc(cx) + 1.
float CityGroundHeight(float cx, float cy) {
    const double wx = std::trunc(static_cast<double>(cx));
    const double wy = std::trunc(static_cast<double>(cy));
    const int i0 = CityGridIndex(static_cast<int>(wx)), i1 = CityGridIndex(static_cast<int>(wx) + 1);
    const int j0 = CityGridIndex(static_cast<int>(wy)), j1 = CityGridIndex(static_cast<int>(wy) + 1);
    const double fx = cx - wx, fy = cy - wy;
    const double h0 = CamMap[j0][i0] + (static_cast<double>(CamMap[j1][i0]) - CamMap[j0][i0]) * fy;
    const double h1 = CamMap[j0][i1] + (static_cast<double>(CamMap[j1][i1]) - CamMap[j0][i1]) * fy;
    return static_cast<float>(h0 + (h1 - h0) * fx);
}

// Halves round to even (the default rounding mode).
PatchOrigin CityPatchOrigin(float cx, float cy) {
    return {static_cast<int>(std::nearbyint(cx)) - kPatchCells / 2,
            static_cast<int>(std::nearbyint(cy)) - kPatchCells / 2};
}

float CityEyeHeight() { return Scenes.city.eyeHeight; }

}  // namespace detail

void DrawCityView(float forwardY, float roll, float driftDivisor, std::optional<float> heightFloor) {
    DrawSky();

    // Perspective, roll and look-at all go into the model-view matrix;
    // the projection matrix stays identity.
    glMatrixMode(GL_MODELVIEW);
    gluPerspective(90.0, 4.0 / 3.0, 0.1, 1000.0);

    // The sideways drift uses the previous frame's roll, once per drawn frame.
    const float cx = static_cast<float>(Scenes.city.cameraX + static_cast<double>(Scenes.city.roll) / driftDivisor);
    Scenes.city.cameraX = cx;
    const float cy = forwardY;
    float cz = static_cast<float>(detail::CityGroundHeight(cx, cy) + static_cast<double>(kCameraLift));
    if (heightFloor && cz < *heightFloor) cz = *heightFloor;
    Scenes.city.eyeHeight = cz;
    Scenes.city.roll = roll;
    glRotatef(roll, 0.0f, 0.0f, 1.0f);
    gluLookAt(cx, cy, cz + 1.0, cx, cy + 15.0, cz, 0.0, 0.0, 1.0);

    DrawTerrain(cx, cy);
    DrawPoints();

    for (GLenum mode : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(mode);
        glLoadIdentity();
    }
    glDisable(GL_DEPTH_TEST);
}

void DrawCityScene(float t) {
    const float forwardY = static_cast<float>((t + 4.5) * 101.0);
    const float roll = MotionCurveA(static_cast<float>((t + 1.12) * 80.0), 2, 18.0f);
    DrawCityView(forwardY, roll, 100.0f, std::nullopt);
    DrawCredits(t);
    if (t > 4.0f) DrawNamesBand(t);
    glEnable(GL_DEPTH_TEST);
    ++SceneFrameCounters[kCity];
}

}  // namespace effects
