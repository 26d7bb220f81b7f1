#include "effects/platform_scene.h"

#include "core/shared.h"
#include "effects/frame_strips.h"
#include "effects/scene_table.h"
#include "tests/scenes_second/test_assets.h"
#include "tests/support/gl_context.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_picture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

using effects::FaceBulge;

namespace {

struct BulgeCase {
    int face, i, j;
    float p;
    double expected;   // worked out apart from the program from the face formulas
};

// WaveSin(0) = 0, WaveCos(0) = 1; p = 5.625 is a quarter turn (90 degrees).
const BulgeCase kBulgeCases[] = {
    {1, 0, 0, 0.0f, (0 + 4 + 1 + 0 + 1 - 0.5932) / 6.8136},
    {2, 0, 0, 0.0f, (0 + 6 + 1 + 0 + 0 + 1 + 0 - 1.58175) / 9.70933},
    {3, 0, 0, 0.0f, (0 + 4 + 1 + 0 + 1 - 1.50547) / 6.48357},
    {4, 0, 0, 0.0f, (0 + 4 + 1 + 0 + 1 - 0.5932) / 6.8136},
    {5, 0, 0, 0.0f, (1 + 0 + 3 + 1 - 0.00547) / 5.98904},
    {6, 0, 0, 0.0f, (0 + 4 + 1 + 0 + 1 - 0.5932) / 6.81359},
    {2, 0, 0, 5.625f, (0 + 6 + 1 + 1 + 0 + 0 + 1 - 1.58175) / 9.70933},
    {5, 0, 0, 5.625f, (1 + 1 + 3 + 1 - 0.00547) / 5.98904},
    {6, 0, 0, 5.625f, (0 + 4 + 1 + 1 + 0 - 0.5932) / 6.81359},
};

// Cells with i != j on every face at p = 2.5, worked out apart from the
// program (seven places). Swapping i and j anywhere in a face's terms moves
// each value by 0.02 or more.
const BulgeCase kCrossCells[] = {
    {1, 3, 10, 2.5f, 0.4449815}, {2, 3, 10, 2.5f, 0.4588078}, {3, 3, 10, 2.5f, 0.6267253},
    {4, 3, 10, 2.5f, 0.4449815}, {5, 3, 10, 2.5f, 0.6311703}, {6, 3, 10, 2.5f, 0.4521777},
    {1, 17, 4, 2.5f, 0.4937801}, {2, 17, 4, 2.5f, 0.3201266}, {3, 17, 4, 2.5f, 0.3017489},
    {4, 17, 4, 2.5f, 0.4937801}, {5, 17, 4, 2.5f, 0.5342810}, {6, 17, 4, 2.5f, 0.1615180},
};

TEST(FaceBulge, MatchesTheFaceFormulas) {
    EXPECT_NEAR(FaceBulge(1, 0, 0, 0.0f), 0.7935, 5e-5);
    for (const BulgeCase& c : kBulgeCases) {
        EXPECT_NEAR(FaceBulge(c.face, c.i, c.j, c.p), c.expected, 2e-6) << "face " << c.face << " p " << c.p;
    }
    for (const BulgeCase& c : kCrossCells) {
        EXPECT_NEAR(FaceBulge(c.face, c.i, c.j, c.p), c.expected, 1e-6) << "face " << c.face << " i " << c.i << " j " << c.j;
    }
}

TEST(FaceBulge, FacesOneAndFourAgreeAndFaceSixHasItsOwnDivisor) {
    for (float p : {0.0f, 1.3f, 77.7f, 599.9f}) {
        for (int j = 0; j < 24; ++j) {
            for (int i = 0; i < 24; ++i) ASSERT_EQ(FaceBulge(1, i, j, p), FaceBulge(4, i, j, p));
        }
    }
    EXPECT_EQ(FaceBulge(6, 0, 0, 0.0f), static_cast<float>(5.4068 / 6.81359));
    EXPECT_NE(FaceBulge(6, 0, 0, 0.0f), FaceBulge(1, 0, 0, 0.0f));
}

TEST(FaceBulge, WholeFieldIsBitIdenticalToTheFormula) {
    effects::detail::BulgeField field;
    for (float p : {0.0f, 0.1f, 1.6f, 22.5f, 123.456f, 333.3f, 599.99f, 600.0f}) {
        effects::detail::ComputeBulgeField(p, field);
        for (int f = 1; f <= 6; ++f) {
            for (int j = 0; j < 24; ++j) {
                for (int i = 0; i < 24; ++i) {
                    ASSERT_EQ(field[f - 1][j][i], FaceBulge(f, i, j, p)) << f << " " << i << " " << j << " " << p;
                }
            }
        }
    }
}

// The scene's pictures and a cube with the six-face layout, drawn once at t.
class PlatformSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureGlContext();
        // A red cube in front of the test picture, under the partly
        // transparent test picture.
        testsupport::WriteSolidPicture("platext.raw", 256, 256, 3, {255, 0, 0, 255});
        testsupport::WritePicture("screen4.raw", 512, 384, 3);
        testsupport::WritePicture("try4.raw", 512, 384, 4);
        effects::AnimFrameIndex = 100;
    }
    testsupport::ScratchDir dir;
};

TEST_F(PlatformSceneTest, WavesMoveOnlyTheInnerVerticesAlongTheirAxis) {
    scenetest::WriteCube("kocka2._3d");
    effects::LoadPlatformScene();
    ASSERT_TRUE(effects::detail::PlatformCubeFits());
    ASSERT_EQ(effects::detail::PlatformMesh().vertices.size(), 4056u);
    const std::vector<Vec3> loaded = effects::detail::PlatformMesh().vertices;
    const int before = effects::SceneFrameCounters[effects::kPlatform];
    // The loading screen drew and presented; start from a cleared frame with
    // blending off, as the scene before leaves it.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);
    effects::DrawPlatformScene(2.5f);
    EXPECT_EQ(effects::SceneFrameCounters[effects::kPlatform], before + 1);

    // Inner vertex (i, j) of face f is 676 (f - 1) + 26 (j + 1) + (i + 1),
    // moved along the face's axis by the worked bulge / 3.
    const std::vector<Vec3>& moved = effects::detail::PlatformMesh().vertices;
    for (const BulgeCase& c : kCrossCells) {
        const int k = 676 * (c.face - 1) + 26 * (c.j + 1) + (c.i + 1);
        const double side = c.face % 2 == 1 ? 1 : -1;
        const double expected = side * (1 + c.expected / 3);
        const Vec3& v = moved[k];
        const float along = c.face <= 2 ? v.z : c.face <= 4 ? v.y : v.x;
        EXPECT_NEAR(along, expected, 1e-6) << "face " << c.face << " i " << c.i << " j " << c.j;
    }
    for (int f = 0; f < 6; ++f) {
        for (int r = 0; r < 26; ++r) {
            for (int c = 0; c < 26; ++c) {
                const int k = 676 * f + 26 * r + c;
                const bool border = r == 0 || r == 25 || c == 0 || c == 25;
                if (border) {
                    ASSERT_EQ(moved[k].x, loaded[k].x);
                    ASSERT_EQ(moved[k].y, loaded[k].y);
                    ASSERT_EQ(moved[k].z, loaded[k].z);
                }
            }
        }
    }
    // Face 3 moves only y, face 5 only x.
    EXPECT_EQ(moved[1352 + 27].x, loaded[1352 + 27].x);
    EXPECT_EQ(moved[1352 + 27].z, loaded[1352 + 27].z);
    EXPECT_EQ(moved[2704 + 27].y, loaded[2704 + 27].y);

    // Left of the overlay the background picture; at the centre the red cube
    // under the overlay picture (s from 0.02 at its left edge), blended by
    // the overlay's own alpha.
    const testsupport::Colour background = testsupport::PictureColour(0.025, 0.5);
    EXPECT_TRUE(testsupport::RgbNear(testsupport::PixelAt(-0.95f, 0.0f), background));
    const testsupport::Colour over = testsupport::PictureColour(0.02 + 0.98 / 3, 0.5);
    const testsupport::Colour centre{over.r * over.a + (1 - over.a), over.g * over.a, over.b * over.a, 1};
    EXPECT_TRUE(testsupport::RgbNear(testsupport::PixelAt(0.0f, 0.0f), centre));
}

TEST_F(PlatformSceneTest, CubeWithoutTheLayoutIsDrawnWithoutWaves) {
    struct MeshCase {
        const char* what;
        int vertices;
    };
    for (const MeshCase& c : {MeshCase{"too few vertices", 100}, MeshCase{"vertices off their faces", 4056}}) {
        std::vector<Vec3> vertices(c.vertices, Vec3{0.5f, 0.5f, 0.5f});
        vertices[0] = {1, 1, 1};
        scenetest::WriteMesh("kocka2._3d", vertices, {{0, 1, 2}});
        testing::internal::CaptureStderr();
        effects::LoadPlatformScene();
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(effects::detail::PlatformCubeFits()) << c.what;
        EXPECT_NE(messages.find("quorvel: platform: kocka2._3d: "), std::string::npos) << messages;
        effects::DrawPlatformScene(10.0f);
        ASSERT_EQ(effects::detail::PlatformMesh().vertices.size(), static_cast<size_t>(c.vertices)) << c.what;
        EXPECT_EQ(effects::detail::PlatformMesh().vertices[c.vertices - 1].z, 0.5f) << c.what;
    }
}

}  // namespace
