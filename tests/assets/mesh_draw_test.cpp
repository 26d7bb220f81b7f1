/*
 * Loads a one-triangle mesh from a file written on the spot, draws it through DrawMeshEnvMapped
 * into a GL context and reads single pixels back, one inside the expected outline and one outside.
 * A 2x2 texture with four distinct colours acts as the environment, so the colour read shows which
 * texel the normal picked. EnsureGlContext comes first in each test, since the texture, drawing
 * and reading calls need a current context.
 */
#include "assets/tri_mesh.h"

#include "tests/support/gl_context.h"
#include "tests/support/scratch_dir.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

using testsupport::PixelX;
using testsupport::PixelY;
using Rgba = std::array<uint8_t, 4>;

namespace {

// The triangle (0,0,0) (0.5,0,0) (0,1,0) after scaling, all normals (0, 0, 1).
assets::TriMesh LoadTriangle() {
    testsupport::ScratchDir dir;
    const int32_t counts[2] = {3, 1};
    const float vertices[9] = {0, 0, 0, 1, 0, 0, 0, 2, 0};
    const int32_t face[3] = {0, 1, 2};
    // Two counts take 8 bytes, nine floats 36 and three indices 12, so the indices start at 8 + 36
    // = 44.
    std::vector<uint8_t> bytes(8 + 36 + 12);
    std::memcpy(bytes.data(), counts, 8);
    std::memcpy(bytes.data() + 8, vertices, 36);
    std::memcpy(bytes.data() + 44, face, 12);
    testsupport::WriteFile("t._3d", bytes);
    assets::TriMesh mesh;
    EXPECT_TRUE(assets::LoadTriMesh(mesh, "t._3d"));
    return mesh;
}

// Environment texture: texel (0,0) red, (1,0) green, (0,1) blue, (1,1) white.
void BindEnvironment() {
    static GLuint id = 0;
    if (id == 0) {
        const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        // The default minifying filter expects mipmaps, and with level 0 alone the texture would
        // be incomplete. Nearest sampling also returns a texel's exact colour, without blending
        // between neighbours.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    }
    glBindTexture(GL_TEXTURE_2D, id);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
}

Rgba At(float x, float y) { return testsupport::ReadPixel(PixelX(x), PixelY(y)); }

constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kRed{255, 0, 0, 255};

}  // namespace

TEST(DrawMeshEnvMapped, PlacesTheMeshWithScaleOffsetAndRotations) {
    testsupport::EnsureGlContext();
    const assets::TriMesh mesh = LoadTriangle();
    // The offset is scaled along with the mesh: 0.4 at scale 0.5 moves it by 0.2, so the triangle
    // starts at x = 0.2 and at y = 0.1 ends at x = 0.4. That puts 0.3 inside and 0.15 outside.
    const struct { const char* what; float angleY, scale, offsetX; bool rotateEnv;
                   float inX, inY, outX; Rgba colour; } cases[] = {
        {"as stored", 0, 1, 0, false, 0.1f, 0.2f, -0.1f, kRed},
        {"scaled and moved", 0, 0.5f, 0.4f, false, 0.3f, 0.1f, 0.15f, kRed},
        // Turned 30 degrees about Y, the normal (0,0,1) becomes s = 0.5: green.
        {"environment turned", 30, 1, 0, true, 0.1f, 0.2f, -0.1f, {0, 255, 0, 255}},
        {"environment fixed", 30, 1, 0, false, 0.1f, 0.2f, -0.1f, kRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BindEnvironment();
        assets::DrawMeshEnvMapped(mesh, {.angles = {0, c.angleY, 0},
                                         .colour = {1, 1, 1},
                                         .scale = {c.scale, c.scale, c.scale},
                                         .offset = {c.offsetX, 0, 0},
                                         .rotateEnvironment = c.rotateEnv});
        EXPECT_EQ(At(c.inX, c.inY), c.colour);
        EXPECT_EQ(At(c.outX, c.inY), kBlack);
    }
    // The draw leaves the texture matrix selected, so a caller has to choose a mode before its
    // next matrix call, as the test below does.
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_TEXTURE);
}

TEST(DrawMeshEnvMapped, KeepsTheCallerMatricesWhenAsked) {
    testsupport::EnsureGlContext();
    const assets::TriMesh mesh = LoadTriangle();
    BindEnvironment();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(-0.5f, 0, 0);
    // This flag is global and is cleared right after the draw, or later draws would keep their
    // callers' matrices too.
    assets::KeepCallerMatrices = true;
    assets::DrawMeshEnvMapped(mesh, {.angles = {0, 0, 0},
                                     .colour = {0.5f, 1, 1},
                                     .scale = {0.1f, 0.1f, 0.1f},
                                     .offset = {0.9f, 0, 0},
                                     .rotateEnvironment = false});
    assets::KeepCallerMatrices = false;
    // Scale and offset play no part here. The stored triangle moved by -0.5 spans x = -0.5 to
    // -0.05 at y = 0.1, so -0.4 is inside; 0.1 would be lit if the caller's translation were lost.
    const Rgba inside = At(-0.4f, 0.1f);
    // Half of the red texel's 255 is 127.5, which may round either way.
    EXPECT_NEAR(inside[0], 128, 2);
    EXPECT_EQ(inside[1], 0);
    EXPECT_EQ(At(0.1f, 0.1f), kBlack);
}
