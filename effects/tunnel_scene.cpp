#include "effects/tunnel_scene.h"

#include "assets/raw_texture.h"
#include "core/shared.h"
#include "display/rect.h"
#include "effects/frame_strips.h"
#include "effects/motion_curves.h"
#include "effects/scene_state.h"
#include "effects/scene_table.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace effects {

namespace {

constexpr int kPathPoints = 151;
constexpr int kSegments = kPathPoints - 1;
constexpr int kRingVertices = kTunnelRingVertices;
constexpr int kFlares = kTunnelFlares;
constexpr int kGlowBars = 20;
constexpr double kPathSpacing = 13;        // world units between path points
constexpr double kFlareReach = 55;         // how far along z a flare lights the wall
constexpr double kDegrees = std::numbers::pi / 180;

struct TunnelTextures {
    TextureId wall = 0;     // "tunnel.raw", 512 x 256 RGB
    TextureId flare = 0;    // "flare.raw", 128 x 128 RGB
    TextureId caption = 0;  // "a54x.raw", 256 x 64 RGBA
    TextureId overlay = 0;  // "try2.raw", 512 x 384 RGBA
};

std::array<Vec3, kPathPoints> TunnelPath;
std::array<float, kGlowBars> GlowBarSizes;
TunnelTextures TunnelTexture;

// Offsets of the wall vertices from the centre line (Scenes.tunnel, carried
// from frame to frame with the flare depths), ring radius 2; the wall always
// uses the angle written at the end of the previous frame.
void SetRingAngle(double offsetDegrees) {
    for (int k = 0; k < kRingVertices; ++k) {
        const double angle = (9.0 * k + offsetDegrees) * kDegrees;
        Scenes.tunnel.ringX[k] = static_cast<float>(2 * std::sin(angle));
        Scenes.tunnel.ringY[k] = static_cast<float>(2 * std::cos(angle));
    }
}

void LoadMatrixIdentity(GLenum mode) {
    glMatrixMode(mode);
    glLoadIdentity();
}

// The camera travels along z; the 0.0001 in y turns screen "up" into world -y.
void SetTunnelCamera(float t) {
    glEnable(GL_DEPTH_TEST);
    LoadMatrixIdentity(GL_MODELVIEW);
    LoadMatrixIdentity(GL_PROJECTION);
    gluPerspective(45, 4.0 / 3.0, 0.01, 1000);
    gluLookAt(0, 0, t, 0, 0.0001, t + 8.0, 0, 0, 1);
}

void DrawTunnelWall(float t) {
    glBindTexture(GL_TEXTURE_2D, TunnelTexture.wall);
    glColor3f(1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_TRIANGLES);
        for (int i = 0; i < kSegments; ++i) {
            // One flare light for both edges: the one at point i.
            const double light = detail::FlareLight(i) + 0.8;
            const float c0 = static_cast<float>(light - std::abs(TunnelPath[i].z - t) / 40.0);
            const float c1 = static_cast<float>(light - std::abs(TunnelPath[i + 1].z - t) / 40.0);
            for (int k = 0; k < kRingVertices; ++k) {
                for (const detail::WallVertex& v : detail::TunnelWallQuad(i, k, c0, c1)) {
                    glColor3f(v.grey, v.grey, v.grey);
                    glTexCoord2f(v.u, v.v);
                    glVertex3f(v.position.x, v.position.y, v.position.z);
                }
            }
        }
    glEnd();
}

// Each flare moves one path point per unit of t, ten points apart, wrapping
// around the path; its depth lights the wall in the next frame.
void DrawFlares(float t) {
    glColor3f(1, 1, 1);
    const double f = t - std::trunc(t);
    for (int j = 1; j <= kFlares; ++j) {
        const long n = static_cast<long>(std::trunc(t + 10.0 * j));
        const long a = (n % kSegments + kSegments) % kSegments;
        const long b = ((n + 1) % kSegments + kSegments) % kSegments;
        const Vec3& pa = TunnelPath[a];
        const Vec3& pb = TunnelPath[b];
        const float x = static_cast<float>(pa.x + (pb.x - pa.x) * f);
        const float y = static_cast<float>(pa.y + (pb.y - pa.y) * f);
        const float z = static_cast<float>(pa.z + (pb.z - pa.z) * f);
        Scenes.tunnel.flareDepths[j - 1] = z;

        const float g = static_cast<float>(1 - std::abs(t - static_cast<double>(z)) / 100);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glColor3f(g, g, g);
        glBindTexture(GL_TEXTURE_2D, TunnelTexture.flare);
        glBegin(GL_TRIANGLES);
            glTexCoord2f(0, 0); glVertex3f(x - 1, y + 1, z);
            glTexCoord2f(1, 1); glVertex3f(x + 1, y - 1, z);
            glTexCoord2f(1, 0); glVertex3f(x + 1, y + 1, z);
            glTexCoord2f(0, 0); glVertex3f(x - 1, y + 1, z);
            glTexCoord2f(0, 1); glVertex3f(x - 1, y - 1, z);
            glTexCoord2f(1, 1); glVertex3f(x + 1, y - 1, z);
        glEnd();
    }
}

// Caption and picture in screen coordinates; the caption is still depth tested.
void DrawCaptionAndOverlay() {
    LoadMatrixIdentity(GL_MODELVIEW);
    LoadMatrixIdentity(GL_PROJECTION);
    glBindTexture(GL_TEXTURE_2D, TunnelTexture.caption);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    display::DrawRect(0, -0.5f, 1, -0.8f);

    glDisable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, TunnelTexture.overlay);
    glColor4f(0.9f, 0.9f, 1, 0.9f);
    display::DrawRect(-1, 0.8f, 0.5f, -0.8f);
}

// Twenty faint grey bars, each swinging slowly at its own rate.
void DrawGlowBars(float t) {
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const float w : GlowBarSizes) {
        glColor4f(w, w, w, 2 * w);
        const double o = (0.585 - w) * std::sin(static_cast<double>(w) * t);
        display::DrawRect(-1, static_cast<float>(-0.215 + w + o), -0.5f,
                          static_cast<float>(-0.215 - w + o));
    }
}

void ResetTunnelState() {
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace

void LoadTunnelScene() {
    for (float& size : GlowBarSizes) size = static_cast<float>(core::Random(1000) / 10000.0);
    for (int i = 0; i < kPathPoints; ++i) {
        const float along = static_cast<float>(25.0 * i);
        TunnelPath[i] = {MotionCurveA(along, 1, 0.6f), MotionCurveB(along, 1, 0.7f),
                         static_cast<float>(kPathSpacing * i)};
    }
    SetRingAngle(0);
    Scenes.tunnel.flareDepths.fill(0);

    assets::LoadRawTextureRgb("tunnel.raw", TunnelTexture.wall, 512, 256);
    assets::LoadRawTextureRgb("flare.raw", TunnelTexture.flare, 128, 128);
    assets::LoadRawTextureRgba("a54x.raw", TunnelTexture.caption, 256, 64);
    assets::LoadRawTextureRgba("try2.raw", TunnelTexture.overlay, 512, 384);
}

void DrawTunnelScene(float t) {
    SetTunnelCamera(t);
    DrawTunnelWall(t);
    DrawFlares(t);
    DrawCaptionAndOverlay();
    DrawGlowBars(t);
    ResetTunnelState();
    SetRingAngle(3.0 * t);  // the ring turns 3 degrees per unit of t
    DrawFrameStrip(1.22f, 0.25f);

    ++SceneFrameCounters[kTunnel];
}

namespace detail {

Vec3 TunnelPathPoint(int i) { return TunnelPath[i]; }

float FlareDepth(int j) { return Scenes.tunnel.flareDepths[j - 1]; }

float FlareLight(int segment) {
    const double z = TunnelPath[segment].z;
    double light = 0;
    for (const float depth : Scenes.tunnel.flareDepths) light += std::max(0.0, 1 - std::abs(z - depth) / kFlareReach);
    return static_cast<float>(light);
}

std::array<WallVertex, 6> TunnelWallQuad(int segment, int k, float c0, float c1) {
    const int k1 = (k + 1) % kRingVertices;
    const float u0 = static_cast<float>(0.025 * k);
    const float u1 = static_cast<float>(0.025 * k + 0.025);
    const Vec3& p0 = TunnelPath[segment];
    const Vec3& p1 = TunnelPath[segment + 1];
    const Vec3 near0{p0.x + Scenes.tunnel.ringX[k], p0.y + Scenes.tunnel.ringY[k], p0.z};
    const Vec3 near1{p0.x + Scenes.tunnel.ringX[k1], p0.y + Scenes.tunnel.ringY[k1], p0.z};
    const Vec3 far0{p1.x + Scenes.tunnel.ringX[k], p1.y + Scenes.tunnel.ringY[k], p1.z};
    const Vec3 far1{p1.x + Scenes.tunnel.ringX[k1], p1.y + Scenes.tunnel.ringY[k1], p1.z};
    return {{{c0, u0, 0, near0}, {c1, u1, 1, far1}, {c0, u1, 0, near1},
             {c0, u0, 0, near0}, {c1, u0, 1, far0}, {c1, u1, 1, far1}}};
}

}  // namespace detail

}  // namespace effects
