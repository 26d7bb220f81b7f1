#include "effects/scene_renderer.h"

#include "tests/support/test_picture.h"
#include "tests/support/gl_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

using assets::SceneFile;
using assets::SceneFileObject;
using testsupport::PixelX;
using testsupport::PixelY;
using testsupport::Rgba;

TEST(CubicBezier, EndsAndMiddle) {
    // Control points 1, 1 + 3, 10 - 6 = 4, 10.
    EXPECT_EQ(effects::CubicBezier(0.0, 1.0, 3.0, 6.0, 10.0), 1.0);
    EXPECT_NEAR(effects::CubicBezier(1.0 - 1e-9, 1.0, 3.0, 6.0, 10.0), 10.0, 1e-7);
    EXPECT_DOUBLE_EQ(effects::CubicBezier(0.5, 1.0, 3.0, 6.0, 10.0), (1 + 3 * 4 + 3 * 4 + 10) / 8.0);
}

TEST(ProximityFalloff, FallsLinearlyToZeroAt101) {
    const struct { float x, y, z, expected; } cases[] = {
        {0, 0, 50, 1.0f}, {0, 101, 50, 0.0f}, {0, 0, -51, 0.0f}, {300, 0, 0, 0.0f},
        {50.5f, 0, 50, 0.5f}, {0, 0, 0, float(1.0 - 50.0 / 101.0)},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(effects::ProximityFalloff(c.x, c.y, c.z), c.expected);
}

TEST(EvalScenePath, SegmentsAndTheirLimits) {
    // Two segments: 0 -> 3 along x, then 3 -> 6 along y.
    const std::vector<Vec3> path = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0},
                                    {3, 1, 0}, {3, 2, 0}, {3, 3, 0}};
    const struct { float t; Vec3 expected; } cases[] = {
        {0.0f, {0, 0, 0}}, {1.0f, {3, 0, 0}}, {0.5f, {1.5f, 0, 0}}, {1.5f, {3, 1.5f, 0}},
        {2.0f, {3, 3, 0}}, {7.25f, {3, 3, 0}}, {-1.5f, {0, 0, 0}}, {NAN, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const Vec3 p = effects::EvalScenePath(path, c.t);
        EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.t;
        EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.t;
    }
    const Vec3 nearEnd = effects::EvalScenePath(path, 1.99999f);
    EXPECT_NEAR(nearEnd.y, 3.0f, 1e-3);
    // Too short for a segment: the last point, or the origin.
    EXPECT_FLOAT_EQ(effects::EvalScenePath({{1, 2, 3}, {4, 5, 6}}, 0.5f).z, 6.0f);
    EXPECT_FLOAT_EQ(effects::EvalScenePath({}, 0.5f).x, 0.0f);
}

namespace {

// The camera sits at (0, -10, 0) looking at the origin with z up and a
// 90 degree field of view: world x maps to screen x * 0.075, world z to
// screen y * 0.1 for points in the plane y = 0.
SceneFile MakeScene(TextureId white, TextureId red) {
    SceneFile scene;
    scene.pointCount = 7;
    scene.textures.resize(2);
    scene.textures[0].id = white;
    scene.textures[1].id = red;
    scene.textureCount = 2;
    assets::SceneFileCamera camera;
    camera.fov = 90.0f;
    camera.eyePath.assign(7, Vec3{0, -10, 0});
    camera.targetPath.assign(7, Vec3{0, 0, 0});
    scene.cameras = {camera};
    scene.cameraCount = 1;
    return scene;
}

// A triangle (-2,0,-2) (2,0,-2) (0,0,2) around `centre`, moved back by `move`.
SceneFileObject MakeTriangle(Vec3 centre, std::vector<Vec3> path, int32_t texture) {
    SceneFileObject object;
    object.vertexCount = 3;
    object.vertices = {{centre.x - 2, centre.y, centre.z - 2}, {centre.x + 2, centre.y, centre.z - 2},
                       {centre.x, centre.y, centre.z + 2}};
    object.texCoords = {{0, 0}, {1, 0}, {0, 1}};
    object.faceCount = 1;
    object.faces = {{0, 1, 2}};
    object.hasPath = !path.empty();
    object.path = std::move(path);
    object.textureIndex = texture;
    return object;
}

class SceneRenderer : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureGlContext();
        static const TextureId white = testsupport::MakeSolidTexture({255, 255, 255, 255});
        static const TextureId red = testsupport::MakeSolidTexture({255, 0, 0, 255});
        scene = MakeScene(white, red);
        effects::Scenes.sceneFile.modelAngles = Vec3{};
        effects::Scenes.sceneFile.clearOnDraw = true;
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
    }
    void TearDown() override { effects::Scenes.sceneFile.clearOnDraw = true; }

    static Rgba At(float x, float y) { return testsupport::ReadPixel(PixelX(x), PixelY(y)); }
    SceneFile scene;
};

constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};

}  // namespace

TEST_F(SceneRenderer, ObjectLandsWhereItsPathAndTheCameraPutIt) {
    // Segment 0 holds the object at x = 4 (screen 0.3); the path ends at x = -4.
    std::vector<Vec3> path(7, Vec3{4, 0, 0});
    path[6] = Vec3{-4, 0, 0};
    scene.objects = {MakeTriangle({0, 0, 0}, path, 0)};
    scene.objects[0].hasScalePath = true;              // ignored by DrawSceneObject
    scene.objects[0].scalePath.assign(7, Vec3{5, 5, 5});
    scene.objects[0].visible = false;                  // ignored too
    effects::SetBaseColour(0, 1, 0);
    const struct { float t; float inX, outX; } cases[] = {{0.0f, 0.3f, 0.0f}, {1.0f, 0.3f, 0.0f}, {2.0f, -0.3f, 0.0f}};
    for (const auto& c : cases) {
        effects::DrawSceneObject(scene, c.t, 0, 1, 1, 0, 0);
        EXPECT_EQ(At(c.inX, -0.1f), kGreen) << c.t;
        EXPECT_EQ(At(c.outX, -0.1f)[1], 0) << c.t;
        EXPECT_EQ(At(c.inX, 0.25f)[1], 0) << c.t;   // above the apex (screen 0.2)
    }
    // Own colour instead of the base colour.
    scene.objects[0].useBaseColour = false;
    effects::DrawSceneObject(scene, 0.0f, 0, 1, 1, 0, 1);
    EXPECT_EQ(At(0.3f, -0.1f), (Rgba{255, 0, 255, 255}));
}

TEST_F(SceneRenderer, ModelAnglesTurnTheObjectAboutItsOrigin) {
    scene.objects = {MakeTriangle({0, 0, 0}, std::vector<Vec3>(7, Vec3{4, 0, 0}), 0)};
    effects::SetBaseColour(0, 1, 0);
    effects::DrawSceneObject(scene, 0.0f, 0, 1, 0, 0, 0);
    EXPECT_EQ(At(0.42f, -0.18f), kGreen);   // near a base corner
    effects::Scenes.sceneFile.modelAngles = Vec3{180, 0, 0};  // upside down: the apex points down
    effects::DrawSceneObject(scene, 0.0f, 0, 1, 0, 0, 0);
    EXPECT_EQ(At(0.42f, -0.18f)[1], 0);
    EXPECT_EQ(At(0.42f, 0.18f), kGreen);
}

TEST_F(SceneRenderer, ClearOnDrawDecidesWhetherEarlierObjectsStay) {
    scene.objects = {MakeTriangle({0, 0, 0}, std::vector<Vec3>(7, Vec3{4, 0, 0}), 0),
                     MakeTriangle({0, 0, 0}, std::vector<Vec3>(7, Vec3{-4, 0, 0}), 0)};
    effects::SetBaseColour(0, 1, 0);
    for (bool clear : {true, false}) {
        effects::Scenes.sceneFile.clearOnDraw = true;
        effects::DrawSceneObject(scene, 0.0f, 0, 1, 0, 0, 0);
        effects::Scenes.sceneFile.clearOnDraw = clear;
        effects::DrawSceneObject(scene, 0.0f, 1, 1, 0, 0, 0);
        EXPECT_EQ(At(-0.3f, -0.1f), kGreen);
        EXPECT_EQ(At(0.3f, -0.1f)[1], clear ? 0 : 255) << clear;
    }
}

TEST_F(SceneRenderer, RevealPassesColourByDistanceFromTheRevealPoint) {
    // Far object: its vertices lie 200 units from the reveal point and are
    // moved back to screen x 0.3. Near object: around (0, 0, 50), scaled by 2
    // by its scale path and moved to screen x -0.3 (its unscaled place is off screen).
    SceneFileObject far = MakeTriangle({200, 0, 0}, std::vector<Vec3>(7, Vec3{-196, 0, 0}), 1);
    SceneFileObject near = MakeTriangle({0, 0, 50}, std::vector<Vec3>(7, Vec3{-4, 0, -100}), 1);
    near.hasScalePath = true;
    near.scalePath.assign(7, Vec3{2, 2, 2});
    SceneFileObject hidden = MakeTriangle({0, 0, 0}, {}, 1);
    hidden.visible = false;
    scene.objects = {far, near, hidden};
    effects::DrawSceneReveal(scene, 0.5f);
    // Far: flat (0.9, 0.9, 1.0), texture alpha 0.
    const Rgba farColour = At(0.3f, -0.1f);
    EXPECT_NEAR(farColour[0], 230, 2);
    EXPECT_NEAR(farColour[1], 230, 2);
    EXPECT_EQ(farColour[2], 255);
    // Near: flat pass close to black, the red texture fully opaque over it.
    EXPECT_EQ(At(-0.42f, -0.1f), (Rgba{255, 0, 0, 255}));
    // The hidden object at the centre is not drawn.
    EXPECT_EQ(At(0.0f, -0.1f), kBlack);
    EXPECT_EQ(effects::Scenes.sceneFile.lastSceneEye.y, -10.0f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(SceneRenderer, EmptySceneOrBadIndexDrawsNothing) {
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    effects::Scenes.sceneFile.clearOnDraw = false;
    effects::DrawSceneObject(scene, 0.0f, 3, 1, 1, 1, 1);
    effects::DrawSceneReveal(SceneFile{}, 0.0f);
    effects::DrawSceneObject(SceneFile{}, 0.0f, 0, 1, 1, 1, 1);
    EXPECT_EQ(At(0.0f, 0.0f), (Rgba{0, 0, 255, 255}));
}

TEST_F(SceneRenderer, ObjectMirrorsBothTextureAxesTheRevealOnlyTheFirst) {
    // Quadrants: (0,0) red, (1,0) green, (0,1) blue, (1,1) white. Every corner
    // uses (u, v) = (0.25, 0.25): the object samples (0.75, 0.75), the reveal (0.75, 0.25).
    const TextureId quadrants = testsupport::MakeTexture(2, 2, [](int x, int y) {
        const Rgba colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
        return colours[y * 2 + x];
    });
    scene.textures[0].id = quadrants;
    SceneFileObject object = MakeTriangle({0, 0, 50}, std::vector<Vec3>(7, Vec3{4, 0, -50}), 0);
    object.texCoords.assign(3, Vec2{0.25f, 0.25f});
    scene.objects = {object};
    effects::SetBaseColour(1, 1, 1);
    effects::DrawSceneObject(scene, 0.0f, 0, 1, 0, 0, 0);
    EXPECT_EQ(At(0.3f, -0.1f), (Rgba{255, 255, 255, 255}));
    effects::DrawSceneReveal(scene, 0.0f);
    EXPECT_EQ(At(0.3f, -0.1f), (Rgba{0, 255, 0, 255}));
}
