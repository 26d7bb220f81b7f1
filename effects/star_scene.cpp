#include "effects/star_scene.h"

#include "assets/raw_texture.h"
#include "assets/scene_file.h"
#include "core/shared.h"
#include "display/rect.h"
#include "effects/overlays.h"
#include "effects/scene_renderer.h"
#include "effects/scene_table.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cstdio>

namespace effects {

namespace {

constexpr int kStarCount = 10000;
constexpr int kSpinningObjects = 4;
constexpr double kSparkShrink = 0.015;      // size lost per drawn frame
constexpr double kLayerTimeOffset = 0.01;   // the 2-D layers run 0.01 ahead of the objects

struct StarPoint {
    float x = 0, y = 0, z = 0, grey = 0;
};

// Spin rates in degrees per unit of t about X, Y and Z, and the flat tint.
struct ObjectSpin {
    double x, y, z;
    float r, g, b;
};
constexpr std::array<ObjectSpin, kSpinningObjects> kObjectSpin = {{
    {0, 42, 81, 0.7f, 0.7f, 1.0f},
    {16, 73, 0, 1.0f, 0.7f, 0.7f},
    {33, 0, 29, 0.7f, 1.0f, 0.7f},
    {0, 0, 0, 0.4f, 0.4f, 0.8f},
}};

struct StarTextures {
    TextureId picture = 0;  // "nyers6.raw", 512 x 384 RGBA
    TextureId logo = 0;     // "logo.raw", 256 x 512 RGB
    TextureId spark = 0;    // "flare3.raw", 32 x 32 RGB
};

assets::SceneFile StarScene;
std::array<StarPoint, kStarCount> StarField;
StarTextures StarTexture;
bool StarObjectsUsable = false;  // the file holds a camera and the four objects

void DrawSpinningObjects(float t) {
    SetBaseColour(0.7f, 0.7f, 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    for (int index = 0; index < kSpinningObjects; ++index) {
        const ObjectSpin& spin = kObjectSpin[index];
        Scenes.sceneFile.modelAngles = {static_cast<float>(spin.x * t), static_cast<float>(spin.y * t),
                       static_cast<float>(spin.z * t)};
        SetBaseColour(spin.r, spin.g, spin.b);
        DrawSceneObject(StarScene, t, index, 1, 1, 1, 1);
        // Only the first object may clear; the rest are added over it.
        if (index == 0) Scenes.sceneFile.clearOnDraw = false;
    }
}

// The points use the matrices object 3 left: the file's camera and the
// object's path translation.
void DrawStarField() {
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_POINTS);
        for (const StarPoint& p : StarField) {
            glColor3f(p.grey, p.grey, p.grey);
            glVertex3f(p.x, p.y, p.z);
        }
    glEnd();
}

void DrawPictureAndLogo(float tl) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, StarTexture.picture);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    if (tl > 23.5 && tl < 26.5) {
        double a = std::min(tl - 23.5, 1.0);
        if (tl > 25.5) a = 1 - (tl - 25.5);
        const float af = static_cast<float>(a);
        glColor4f(af, af, af, af);
        display::DrawRect(-1, 0.8f, 1, -0.8f);
    }

    glBindTexture(GL_TEXTURE_2D, StarTexture.logo);
    if (tl > 19.4 && tl < 24.0) {
        double a = std::min(tl - 19.4, 1.0);
        if (tl > 23.0) a = 1 - (tl - 23.0);
        const float half = static_cast<float>(a / 2);
        glColor3f(half, half, half);
        glBlendFunc(GL_ONE, GL_ONE);
        display::DrawRect(-0.4f, 0.7f, 0.4f, -0.7f);
    }
}

// The emitter sweeps from (-1.3, 0.175) through (0, 0.3); new sparks start
// smaller as it goes, down to nothing at t' = 7.2.
void DrawSparkTrail(float tl) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBindTexture(GL_TEXTURE_2D, StarTexture.spark);
    DrawAndUpdateSparks(Scenes.star.sparks, kSparkShrink);

    const double since = tl - 6.0;
    const float x0 = static_cast<float>(since * 1.3);
    const float y0 = static_cast<float>(since / 8 + 0.3);
    const float s0 = static_cast<float>(1 - since / 1.2);
    for (int i = 0; i < 4; ++i) {
        const float g = static_cast<float>(core::Random(100) / 100.0);
        const float vy = static_cast<float>(-0.007 - core::Random(500) / 100000.0);
        AddSpark(Scenes.star.sparks, x0, y0, 0, 0, vy, 0, g, g, 1, s0);
    }
}

}  // namespace

void LoadStarScene() {
    // The head is never drawn; the tiny black spark gives the first update
    // pass a node to visit.
    InitSparks(Scenes.star.sparks, 0, 0, 0, 0.001f, -0.01f);
    AddSpark(Scenes.star.sparks, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 0.001f);

    core::ReseedRandomFromClock();
    for (StarPoint& p : StarField) {
        p.x = static_cast<float>(core::Random(40000) - 20000);
        p.y = static_cast<float>(core::Random(40000) - 20000);
        p.z = static_cast<float>(core::Random(40000) - 20000);
        p.grey = static_cast<float>(core::Random(100) / 100.0);
    }

    StarScene = {};
    (void)assets::LoadSceneFile(StarScene, "star.p3d");
    assets::LoadRawTextureSet(StarScene);
    StarObjectsUsable = !StarScene.cameras.empty() &&
                        static_cast<int>(StarScene.objects.size()) >= kSpinningObjects;
    if (!StarObjectsUsable) {
        // Say what is short: the camera, the objects, or both.
        const bool noCamera = StarScene.cameras.empty();
        if (noCamera && static_cast<int>(StarScene.objects.size()) >= kSpinningObjects)
            std::fprintf(stderr, "quorvel: effects: star.p3d: no camera; the star objects are left out\n");
        else
            std::fprintf(stderr, "quorvel: effects: star.p3d: %s%zu objects, expected at least %d; "
                         "the star objects are left out\n", noCamera ? "no camera and " : "",
                         StarScene.objects.size(), kSpinningObjects);
    }

    assets::LoadRawTexture512x384("nyers6.raw", StarTexture.picture);
    assets::LoadRawTextureRgb("logo.raw", StarTexture.logo, 256, 512);
    assets::LoadRawTextureRgb("flare3.raw", StarTexture.spark, 32, 32);
}

void DrawStarScene(float t) {
    if (StarObjectsUsable) {
        DrawSpinningObjects(t);
        DrawStarField();
    } else {
        Scenes.sceneFile.clearOnDraw = false;
    }

    const float tl = static_cast<float>(t + kLayerTimeOffset);
    DrawPictureAndLogo(tl);
    if (tl > 5.0) DrawSparkTrail(tl);

    // Blending stays on with whichever function was set last.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);

    if (tl > 26.3) DrawFade(static_cast<float>((tl - 26.3) * 2));

    ++SceneFrameCounters[kStar];
}

namespace detail {
const SparkList& StarSparkList() { return Scenes.star.sparks; }
int StarFieldSize() { return kStarCount; }
}  // namespace detail

}  // namespace effects
