// The android scene: an environment-mapped figure morphs through eight shapes
// inside a keyframed scene that is flat white-blue far from a fixed point and
// textured near it. A faint additive shell surrounds the figure, the screen
// washes out towards white-blue when the camera strays, and an overlay with
// three moving cross-hair lines and the frame strip sit on top.
#include "effects/android_scene.h"

#include "assets/raw_texture.h"
#include "assets/scene_file.h"
#include "core/shared.h"
#include "display/rect.h"
#include "effects/frame_strips.h"
#include "effects/scene_renderer.h"
#include "effects/scene_table.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace effects {
namespace {

using detail::kAndroidShapeCount;

constexpr const char* kShapeFiles[kAndroidShapeCount] = {
    "m1._3d", "m2._3d", "m3._3d", "m4._3d", "m5._3d", "m6._3d", "m7._3d", "m8._3d"};

assets::TriMesh AndroidShapes[kAndroidShapeCount];
// The shape each morph slot reads: itself, or the nearest shape that has
// at least the figure's vertex count; -1 when none has.
int ShapeSource[kAndroidShapeCount] = {0, 1, 2, 3, 4, 5, 6, 7};
assets::SceneFile AndroidScene;
TextureId EnvironmentTexture = 0;
TextureId OverlayTexture = 0;

bool ShapeFits(int k) {
    const assets::TriMesh& shape = AndroidShapes[k];
    return shape.vertexCount >= Scenes.android.figure.vertexCount &&
           shape.vertices.size() >= static_cast<size_t>(Scenes.android.figure.vertexCount);
}

// A shape too small for the figure would be read past its end; the figure
// holds the nearest fitting shape in its place (the earlier one on a tie).
void ChooseShapeSources() {
    for (int k = 0; k < kAndroidShapeCount; ++k) {
        ShapeSource[k] = -1;
        for (int d = 0; d <= kAndroidShapeCount / 2 && ShapeSource[k] < 0; ++d) {
            for (int candidate : {k - d, k + d}) {
                const int c = (candidate + kAndroidShapeCount) % kAndroidShapeCount;
                if (ShapeSource[k] < 0 && ShapeFits(c)) ShapeSource[k] = c;
            }
        }
        if (ShapeSource[k] == k) continue;
        if (ShapeSource[k] < 0) {
            std::fprintf(stderr, "quorvel: android: %s: %d vertices, expected at least %d; no shape fits, the figure does not morph\n",
                         kShapeFiles[k], AndroidShapes[k].vertexCount, Scenes.android.figure.vertexCount);
        } else {
            std::fprintf(stderr, "quorvel: android: %s: %d vertices, expected at least %d; %s is used instead\n",
                         kShapeFiles[k], AndroidShapes[k].vertexCount, Scenes.android.figure.vertexCount,
                         kShapeFiles[ShapeSource[k]]);
        }
    }
}

void DrawFullScreenQuad() { display::DrawRect(-1.0f, 1.0f, 1.0f, -1.0f); }

void LoadIdentities(std::initializer_list<GLenum> modes) {
    for (GLenum mode : modes) {
        glMatrixMode(mode);
        glLoadIdentity();
    }
}

// The figure on the scene file's camera and last object placement, then its
// faint additive shell a little larger.
void DrawFigure(float t) {
    const float angle = 32.0f * t;
    glBindTexture(GL_TEXTURE_2D, EnvironmentTexture);
    glMatrixMode(GL_MODELVIEW);
    glRotatef(angle, 1, 0, 0);
    glRotatef(angle, 0, 1, 0);
    glRotatef(angle, 0, 0, 1);
    glMatrixMode(GL_PROJECTION);
    glScalef(20, 20, 20);
    glTranslatef(0, 0, 1.5f);
    assets::DrawMeshEnvMapped(Scenes.android.figure, {.angles = {angle, angle, angle},
                                                      .colour = {1, 1, 1},
                                                      .scale = {126, 126, 126},
                                                      .offset = {0, 0, 0},
                                                      .rotateEnvironment = true});

    glMatrixMode(GL_PROJECTION);
    glScalef(1.1f, 1.1f, 1.1f);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    assets::DrawMeshEnvMapped(Scenes.android.figure, {.angles = {angle, angle, angle},
                                                      .colour = {0.1f, 0.1f, 0.1f},
                                                      .scale = {126, 126, 126},
                                                      .offset = {0, 0, 0},
                                                      .rotateEnvironment = true});
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// Adds white-blue over the whole screen as the scene camera leaves the
// neighbourhood of (0, 0, 50); nothing while it stays within 75.75 units.
void DrawWashOut() {
    LoadIdentities({GL_PROJECTION, GL_MODELVIEW});
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    const double f = 4.0 * ProximityFalloff(Scenes.sceneFile.lastSceneEye.x, Scenes.sceneFile.lastSceneEye.y, Scenes.sceneFile.lastSceneEye.z);
    glColor3f(static_cast<float>(0.9 - f), static_cast<float>(0.9 - f), static_cast<float>(1.0 - f));
    DrawFullScreenQuad();
}

void DrawOverlayAndCrossHairs(float t) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    LoadIdentities({GL_MODELVIEW, GL_TEXTURE, GL_PROJECTION});
    glBindTexture(GL_TEXTURE_2D, OverlayTexture);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    display::DrawRect(-0.5f, 0.8f, 1.0f, -0.8f);

    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(GL_LINES);
        for (const detail::CrossHair& c : detail::CrossHairPositions(t)) {
            glVertex2f(0.17f, c.y);
            glVertex2f(1.0f, c.y);
            glVertex2f(c.x, 0.695f);
            glVertex2f(c.x, 0.291f);
        }
    glEnd();
}

}  // namespace

namespace detail {

void MorphAndroid(float t) {
    const double whole = std::trunc(static_cast<double>(t));
    const double u = t - whole;
    const int k = static_cast<int>(whole);
    const int cur = ShapeSource[((k % kAndroidShapeCount) + kAndroidShapeCount) % kAndroidShapeCount];
    const int next = ShapeSource[(((k + 1) % kAndroidShapeCount) + kAndroidShapeCount) % kAndroidShapeCount];
    if (cur < 0 || next < 0) return;
    const std::vector<Vec3>& from = AndroidShapes[cur].vertices;
    const std::vector<Vec3>& to = AndroidShapes[next].vertices;
    const size_t count = std::min(static_cast<size_t>(Scenes.android.figure.vertexCount), Scenes.android.figure.vertices.size());
    for (size_t j = 0; j < count; ++j) {
        Vec3& v = Scenes.android.figure.vertices[j];
        v.x = static_cast<float>(from[j].x + u * (static_cast<double>(to[j].x) - from[j].x));
        v.y = static_cast<float>(from[j].y + u * (static_cast<double>(to[j].y) - from[j].y));
        v.z = static_cast<float>(from[j].z + u * (static_cast<double>(to[j].z) - from[j].z));
    }
}

std::array<CrossHair, 3> CrossHairPositions(float t) {
    const double s = t;
    auto f = [](double v) { return static_cast<float>(v); };
    return {{
        {f(0.493 + 0.2 * std::sin(s)), f(0.585 + 0.4 * std::cos(s))},
        {f(0.493 + 0.2 * std::cos(0.5 * s)), f(0.585 + 0.38 * std::sin(1.1 * s))},
        {f(0.493 + 0.15 * std::sin(0.8 * s)), f(0.585 + 0.35 * std::cos(0.7 * s))},
    }};
}

const assets::TriMesh& AndroidFigure() { return Scenes.android.figure; }
int AndroidShapeSource(int k) { return ShapeSource[k]; }

}  // namespace detail

void LoadAndroidScene() {
    Scenes.android.figure = {};
    assets::LoadTriMesh(Scenes.android.figure, kShapeFiles[0]);
    for (int k = 0; k < kAndroidShapeCount; ++k) {
        AndroidShapes[k] = {};
        assets::LoadTriMeshGeometry(AndroidShapes[k], kShapeFiles[k]);
    }
    ChooseShapeSources();
    AndroidScene = {};
    assets::LoadSceneFile(AndroidScene, "d1.p3d");
    assets::LoadRawTextureSet(AndroidScene);
    assets::LoadRawTexture256("osztext.raw", EnvironmentTexture);
    assets::LoadRawTextureRgba("android.raw", OverlayTexture, 512, 384);
}

void DrawAndroidScene(float t) {
    glEnable(GL_DEPTH_TEST);
    Scenes.sceneFile.modelAngles.x = static_cast<float>(t / 6.0);
    detail::MorphAndroid(t);
    assets::KeepCallerMatrices = true;

    // White-blue background, then the scene file on a fresh depth buffer.
    LoadIdentities({GL_PROJECTION, GL_MODELVIEW});
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    glColor3f(0.9f, 0.9f, 1.0f);
    DrawFullScreenQuad();
    glEnable(GL_TEXTURE_2D);
    glClear(GL_DEPTH_BUFFER_BIT);
    Scenes.sceneFile.clearOnDraw = false;
    DrawSceneReveal(AndroidScene, t);

    DrawFigure(t);
    DrawWashOut();
    DrawOverlayAndCrossHairs(t);
    glEnable(GL_TEXTURE_2D);

    // Normals follow the morph one frame late: this frame drew with last frame's.
    assets::ComputeMeshNormals(Scenes.android.figure);
    DrawFrameStrip(1.23f, 0.38f);
    ++SceneFrameCounters[kAndroid];
}

}  // namespace effects
