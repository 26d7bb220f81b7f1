// The platform scene: a cube whose six faces ripple with moving waves turns
// in front of a background picture, environment-mapped and wrapped in a faint
// additive shell, under a partly transparent overlay and the frame strip.
#include "effects/platform_scene.h"

#include "assets/raw_texture.h"
#include "core/shared.h"
#include "display/rect.h"
#include "effects/frame_strips.h"
#include "effects/scene_table.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <numbers>

namespace effects {
namespace {

constexpr const char* kCubeFile = "kocka2._3d";
constexpr int kFaceSide = 26;                        // vertices per face row
constexpr int kFaceVertices = kFaceSide * kFaceSide; // 676
constexpr int kCubeVertices = 6 * kFaceVertices;     // 4056
constexpr float kPlaneTolerance = 1e-3f;

// Sine tables over whole-number arguments: i + j reaches 46, 2i + j 69.
constexpr int kWholeArgs = 70;
// Phase-dependent arguments p + k for k = 0 .. 46 (p + i, j + p, 2i + p).
constexpr int kPhaseArgs = 47;

assets::TriMesh PlatformMesh;
float BulgeDivisor = 3.0f;
bool CubeFits = false;   // the mesh has the six-face layout the waves need
TextureId EnvironmentTexture = 0;
TextureId BackgroundTexture = 0;
TextureId OverlayTexture = 0;
detail::BulgeField Bulges;

// One unit of x is 16 degrees; the product is formed in double, the result is float.
float WaveSin(float x) { return static_cast<float>(std::sin(std::numbers::pi * 16.0 * x / 180.0)); }
float WaveCos(float x) { return static_cast<float>(std::cos(std::numbers::pi * 16.0 * x / 180.0)); }

// p plus a whole number, formed in double and handed on as float.
float PhasePlus(float p, int k) { return static_cast<float>(static_cast<double>(p) + k); }

// The six face functions over already evaluated wave terms. Each adds its
// terms left to right in double and rounds once at the end.
float Face1(double sIJ, double cJ, double sPI, double cPI) {
    return static_cast<float>((sIJ + 4 + cJ + sPI + cPI - 0.5932) / 6.8136);
}
float Face2(double sI, double cJ, double sP, double sIJ, double cJP, double sPI) {
    return static_cast<float>((sI + 6 + cJ + sP + sIJ + cJP + sPI - 1.58175) / 9.70933);
}
float Face3(double sI, double cJ, double sPI, double cP) {
    return static_cast<float>((sI + 4 + cJ + sPI + cP - 1.50547) / 6.48357);
}
float Face5(double cIJ, double sIP, double cI) {
    return static_cast<float>((cIJ + sIP + 3 + cI - 0.00547) / 5.98904);
}
float Face6(double s2IJ, double cI, double s2IP, double c2IP) {
    return static_cast<float>((s2IJ + 4 + cI + s2IP + c2IP - 0.5932) / 6.81359);
}

struct WholeTables {
    float sine[kWholeArgs];
    float cosine[kWholeArgs];
};

const WholeTables& WholeWaves() {
    static const WholeTables tables = [] {
        WholeTables w{};
        for (int k = 0; k < kWholeArgs; ++k) {
            w.sine[k] = WaveSin(static_cast<float>(k));
            w.cosine[k] = WaveCos(static_cast<float>(k));
        }
        return w;
    }();
    return tables;
}

// Face f's fixed coordinate: axis (0 x, 1 y, 2 z) and side.
struct FacePlane {
    int axis;
    float side;
};
constexpr FacePlane kFacePlanes[6] = {{2, 1}, {2, -1}, {1, 1}, {1, -1}, {0, 1}, {0, -1}};

float& Coordinate(Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The waves write 24 x 24 inner vertices of six 26 x 26 faces, each face on
// its own plane; anything else would move the wrong vertices or run past the mesh.
bool CheckCubeLayout(assets::TriMesh& mesh) {
    if (mesh.vertexCount < kCubeVertices || static_cast<int>(mesh.vertices.size()) < kCubeVertices) {
        std::fprintf(stderr, "quorvel: platform: %s: %d vertices, expected at least %d; drawn without waves\n",
                     kCubeFile, mesh.vertexCount, kCubeVertices);
        return false;
    }
    for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < kFaceVertices; ++k) {
            Vec3& v = mesh.vertices[f * kFaceVertices + k];
            if (std::fabs(Coordinate(v, kFacePlanes[f].axis) - kFacePlanes[f].side) > kPlaneTolerance) {
                std::fprintf(stderr, "quorvel: platform: %s: vertex %d is off face %d; drawn without waves\n",
                             kCubeFile, f * kFaceVertices + k, f + 1);
                return false;
            }
        }
    }
    return true;
}

// Writes the wave heights into the inner vertices, each along its face's axis.
void ApplyWaves(float t) {
    detail::ComputeBulgeField(t, Bulges);
    for (int j = 0; j < detail::kBulgeCells; ++j) {
        for (int i = 0; i < detail::kBulgeCells; ++i) {
            const int n = kFaceSide * (j + 1) + (i + 1);
            for (int f = 0; f < 6; ++f) {
                const double h = static_cast<double>(Bulges[f][j][i]) / BulgeDivisor;
                const FacePlane plane = kFacePlanes[f];
                Coordinate(PlatformMesh.vertices[f * kFaceVertices + n], plane.axis) =
                    static_cast<float>(plane.side + plane.side * h);
            }
        }
    }
}

void DrawPicture(TextureId texture, float left, float s0) {
    glBindTexture(GL_TEXTURE_2D, texture);
    display::DrawRect(left, 0.8f, 1.0f, -0.8f, {s0, 0.0f, 1.0f, 1.0f});
}

}  // namespace

float FaceBulge(int32_t face, int32_t i, int32_t j, float p) {
    switch (face) {
    case 1:
    case 4:
        return Face1(WaveSin(static_cast<float>(i + j)), WaveCos(static_cast<float>(j)),
                     WaveSin(PhasePlus(p, i)), WaveCos(PhasePlus(p, i)));
    case 2:
        return Face2(WaveSin(static_cast<float>(i)), WaveCos(static_cast<float>(j)), WaveSin(p),
                     WaveSin(static_cast<float>(i + j)), WaveCos(PhasePlus(p, j)), WaveSin(PhasePlus(p, i)));
    case 3:
        return Face3(WaveSin(static_cast<float>(i)), WaveCos(static_cast<float>(j)),
                     WaveSin(PhasePlus(p, i)), WaveCos(p));
    case 5:
        return Face5(WaveCos(static_cast<float>(i + j)), WaveSin(PhasePlus(p, i)),
                     WaveCos(static_cast<float>(i)));
    case 6:
        return Face6(WaveSin(static_cast<float>(2 * i + j)), WaveCos(static_cast<float>(i)),
                     WaveSin(PhasePlus(p, 2 * i)), WaveCos(PhasePlus(p, 2 * i)));
    default:
        return 0.0f;
    }
}

namespace detail {

void ComputeBulgeField(float p, BulgeField& field) {
    const WholeTables& w = WholeWaves();
    float sinP[kPhaseArgs], cosP[kPhaseArgs];
    for (int k = 0; k < kPhaseArgs; ++k) {
        sinP[k] = WaveSin(PhasePlus(p, k));
        cosP[k] = WaveCos(PhasePlus(p, k));
    }
    for (int j = 0; j < kBulgeCells; ++j) {
        for (int i = 0; i < kBulgeCells; ++i) {
            const float face1 = Face1(w.sine[i + j], w.cosine[j], sinP[i], cosP[i]);
            field[0][j][i] = face1;
            field[1][j][i] = Face2(w.sine[i], w.cosine[j], sinP[0], w.sine[i + j], cosP[j], sinP[i]);
            field[2][j][i] = Face3(w.sine[i], w.cosine[j], sinP[i], cosP[0]);
            field[3][j][i] = face1;
            field[4][j][i] = Face5(w.cosine[i + j], sinP[i], w.cosine[i]);
            field[5][j][i] = Face6(w.sine[2 * i + j], w.cosine[i], sinP[2 * i], cosP[2 * i]);
        }
    }
}

const assets::TriMesh& PlatformMesh() { return effects::PlatformMesh; }
bool PlatformCubeFits() { return CubeFits; }

}  // namespace detail

void LoadPlatformScene() {
    BulgeDivisor = 3.0f;
    assets::LoadRawTextureRgb("platext.raw", EnvironmentTexture, 256, 256);
    assets::LoadRawTextureRgb("screen4.raw", BackgroundTexture, 512, 384);
    assets::LoadRawTextureRgba("try4.raw", OverlayTexture, 512, 384);
    PlatformMesh = {};
    const bool loaded = assets::LoadTriMesh(PlatformMesh, kCubeFile);
    CubeFits = loaded && CheckCubeLayout(PlatformMesh);
}

void DrawPlatformScene(float t) {
    assets::KeepCallerMatrices = false;
    glEnable(GL_DEPTH_TEST);
    for (GLenum mode : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(mode);
        glLoadIdentity();
    }

    // The background writes no depth, so it never hides the cube.
    glDepthMask(GL_FALSE);
    glEnable(GL_TEXTURE_2D);
    glColor3f(1.0f, 1.0f, 1.0f);
    DrawPicture(BackgroundTexture, -1.0f, 0.0f);
    glDepthMask(GL_TRUE);

    glBindTexture(GL_TEXTURE_2D, EnvironmentTexture);
    if (CubeFits) {
        ApplyWaves(t);
        assets::ComputeMeshNormals(PlatformMesh);
    }
    assets::DrawMeshEnvMapped(PlatformMesh, {.angles = {t, t, t},
                                             .colour = {1, 1, 1},
                                             .scale = {0.4f, 0.4f, 0.4f},
                                             .offset = {0, 0, 0},
                                             .rotateEnvironment = true});

    // The shell: the same cube a little larger, faint and additive.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDepthMask(GL_FALSE);
    assets::DrawMeshEnvMapped(PlatformMesh, {.angles = {t, t, t},
                                             .colour = {0.1f, 0.1f, 0.1f},
                                             .scale = {0.5f, 0.5f, 0.5f},
                                             .offset = {0, 0, 0},
                                             .rotateEnvironment = true});
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);

    for (GLenum mode : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(mode);
        glLoadIdentity();
    }
    glDisable(GL_DEPTH_TEST);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawPicture(OverlayTexture, -0.5f, 0.02f);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);

    DrawFrameStrip(0.06f, 0.26f);
    ++SceneFrameCounters[kPlatform];
}

}  // namespace effects
