#include "effects/lens_scene.h"

#include "assets/raw_texture.h"
#include "assets/tri_mesh.h"
#include "core/shared.h"
#include "display/rect.h"
#include "effects/frame_strips.h"
#include "effects/motion_curves.h"
#include "effects/overlays.h"
#include "effects/scene_state.h"
#include "effects/scene_table.h"

#include <GL/gl.h>

#include <array>
#include <cmath>

namespace effects {

namespace {

constexpr int kCopies = 4;
constexpr double kSparkShrink = 0.02;   // size lost per drawn frame
constexpr double kFadeInLength = 16;    // t units of the fade from black

// Copy i drifts horizontally on MotionCurveA curve i (amplitude a, speed f)
// and vertically on MotionCurveB curve i (amplitude b, speed g).
struct LensMotion {
    float a, f, b, g;
};
constexpr std::array<LensMotion, kCopies + 1> LensTable = {{
    {0, 0, 0, 0},  // unused: copies count from 1
    {-0.3f, -1.3f, 0.2f, 1.2f},
    {0.1f, 1.1f, -0.2f, -1.7f},
    {0.2f, 1.4f, -0.3f, -1.3f},
    {0.3f, 1.6f, 0.1f, 1.1f},
}};

struct LensTextures {
    TextureId environment = 0;  // "text.raw", 256 x 256 RGB
    TextureId flare = 0;        // "lens4.raw", 128 x 128 RGB
    TextureId background = 0;   // "screen3.raw", 512 x 384 RGB
    TextureId spark = 0;        // "flare2.raw", 32 x 32 RGB
    TextureId overlay = 0;      // "try.raw", 512 x 384 RGBA
};

assets::TriMesh LensMesh;
LensTextures LensTexture;

// The copy's drift (ax, by); its flare sits at the mirrored point (-ax, -by).
Vec2 CopyDrift(int i, float t) {
    const LensMotion& m = LensTable[i];
    return {MotionCurveA(static_cast<float>(static_cast<double>(t) * m.f), static_cast<int16_t>(i), m.a),
            MotionCurveB(static_cast<float>(static_cast<double>(t) * m.g), static_cast<int16_t>(i), m.b)};
}

void LoadFlatMatrices() {
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10, 10);
}

// A faint, larger copy of the mesh, added over the picture, and its flare
// on the opposite side of the screen.
void DrawCopyAndFlare(int i, float t) {
    const Vec2 drift = CopyDrift(i, t);
    const double d = std::sqrt(static_cast<double>(drift.x) * drift.x +
                               static_cast<double>(drift.y) * drift.y) / 8;
    const float angle = static_cast<float>(t + i / 8.0);
    const float scale = static_cast<float>(0.5 + d);
    assets::DrawMeshEnvMapped(LensMesh, {.angles = {angle, angle, angle},
                                         .colour = {0.1f, 0.1f, 0.1f},
                                         .scale = {scale, scale, scale},
                                         .offset = {static_cast<float>(drift.x / 8.0), static_cast<float>(drift.y / 8.0), 0},
                                         .rotateEnvironment = true});
    LoadFlatMatrices();

    const double fx = -drift.x, fy = -drift.y;
    glBindTexture(GL_TEXTURE_2D, LensTexture.flare);
    glColor3f(0.9f, 0.9f, 1.0f);
    display::DrawRect(static_cast<float>(fx - 0.2), static_cast<float>(fy + 0.25),
                      static_cast<float>(fx + 0.2), static_cast<float>(fy - 0.25));
    glBindTexture(GL_TEXTURE_2D, LensTexture.environment);
}

// Four new sparks, one under each flare, in shades from blue to white.
void SpawnFlareSparks(float t) {
    for (int i = 1; i <= kCopies; ++i) {
        const Vec2 drift = CopyDrift(i, t);
        const float g = static_cast<float>(core::Random(100) / 100.0);
        const float vy = static_cast<float>(-0.007 - core::Random(500) / 100000.0);
        AddSpark(Scenes.lens.sparks, -drift.x, -drift.y, 0, 0, vy, 0, g, g, 1, 1);
    }
}

}  // namespace

void LoadLensScene() {
    // The head is never drawn; the white start spark rises from the centre
    // during the first 50 frames and gives the first update pass a node.
    InitSparks(Scenes.lens.sparks, 1, 1, 1, 0.1f, -0.01f);
    AddSpark(Scenes.lens.sparks, 0, 0, 0, 0, 0.01f, 0, 1, 1, 1, 1);

    assets::LoadRawTexture256("text.raw", LensTexture.environment);
    assets::LoadRawTextureRgb("lens4.raw", LensTexture.flare, 128, 128);
    assets::LoadRawTextureRgb("screen3.raw", LensTexture.background, 512, 384);
    assets::LoadRawTextureRgb("flare2.raw", LensTexture.spark, 32, 32);
    assets::LoadRawTextureRgba("try.raw", LensTexture.overlay, 512, 384);
    LensMesh = {};
    (void)assets::LoadTriMesh(LensMesh, "6._3d");
}

void DrawLensScene(float t) {
    // Background picture; blending and depth test are left as they are.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBindTexture(GL_TEXTURE_2D, LensTexture.background);
    glColor3f(1, 1, 1);
    display::DrawRect(-1, 0.8f, 1, -0.8f);
    glClear(GL_DEPTH_BUFFER_BIT);  // the picture must not hide the mesh

    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, LensTexture.environment);
    assets::DrawMeshEnvMapped(LensMesh, {.angles = {t, t, t},
                                         .colour = {1, 1, 1},
                                         .scale = {0.5f, 0.5f, 0.5f},
                                         .offset = {0, 0, 0},
                                         .rotateEnvironment = true});

    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    for (int i = 1; i <= kCopies; ++i) DrawCopyAndFlare(i, t);

    glBindTexture(GL_TEXTURE_2D, LensTexture.spark);
    DrawAndUpdateSparks(Scenes.lens.sparks, kSparkShrink);
    SpawnFlareSparks(t);

    // The overlay leaves out the left tenth of its picture.
    glBindTexture(GL_TEXTURE_2D, LensTexture.overlay);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    display::DrawRect(-0.5f, 0.8f, 1, -0.8f, display::TexRect{0.1f, 0, 1, 1});

    glDisable(GL_BLEND);
    DrawFrameStrip(0.041f, 0.246f);
    if (t < kFadeInLength) DrawFade(static_cast<float>(1 - t / kFadeInLength));

    ++SceneFrameCounters[kLens];
}

namespace detail {
Vec2 LensFlarePosition(int copy, float t) {
    const Vec2 drift = CopyDrift(copy, t);
    return {-drift.x, -drift.y};
}
const SparkList& LensSparkList() { return Scenes.lens.sparks; }
}  // namespace detail

}  // namespace effects
