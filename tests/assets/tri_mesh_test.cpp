/*
 * Writes small mesh files and checks what LoadTriMesh and LoadTriMeshGeometry make of them: scaled
 * vertices, face and vertex normals, the lists of faces using each vertex, and loading-screen
 * steps. Loading divides all coordinates by the largest one, so expected values are those of the
 * scaled mesh, not of the file. ComputeMeshNormals is also called directly, on a mesh edited after
 * loading and on empty ones. Refused files must give one stderr line and an empty mesh.
 */
#include "assets/tri_mesh.h"

#include "display/loading_screen.h"
#include "tests/support/asset_bytes.h"
#include "tests/support/gl_context.h"
#include "tests/support/scratch_dir.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using assets::TriMesh;

namespace {

std::vector<uint8_t> MeshBytes(const std::vector<Vec3>& vertices, const std::vector<Face>& faces) {
    return testsupport::AssetBytes().Mesh(vertices, faces).bytes;
}

// The largest coordinate is 2, so after loading the corners are (0,0,0), (0.5,0,0) and (0,1,0).
const std::vector<Vec3> kTriangle = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}};
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// EXPECT_FLOAT_EQ allows a few units in the last place and treats -0 and 0 as equal, so the sign a
// cross product leaves on a zero does not matter.
void ExpectVec(const Vec3& actual, const Vec3& expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

// All vertices share the one usingFaces array; vertex k owns the useCount entries that start at
// firstUsingFace. k must be a valid vertex index.
std::vector<int32_t> UsingFaces(const TriMesh& mesh, int32_t k) {
    const auto& vn = mesh.vertexNormals[k];
    return {mesh.usingFaces.begin() + vn.firstUsingFace,
            mesh.usingFaces.begin() + vn.firstUsingFace + vn.useCount};
}

class TriMeshes : public ::testing::Test {
protected:
    testsupport::ScratchDir dir;
};

}  // namespace

TEST_F(TriMeshes, SingleTriangleScalesAndGetsUnitNormals) {
    testsupport::WriteFile("one._3d", MeshBytes(kTriangle, {{0, 1, 2}}));
    TriMesh mesh;
    const int32_t before = display::LoadProgressSteps;
    ASSERT_TRUE(assets::LoadTriMesh(mesh, "one._3d"));
    // A full load takes six fixed steps plus one for each block of up to 80 vertices, here a
    // single block.
    EXPECT_EQ(display::LoadProgressSteps - before, 6 + 1);
    ASSERT_EQ(mesh.vertexCount, 3);
    ExpectVec(mesh.vertices[1], {0.5f, 0, 0});
    ExpectVec(mesh.vertices[2], {0, 1, 0});
    // Face normals keep the length of the cross product: (0.5,0,0) x (0,1,0) = (0,0,0.5). Only the
    // vertex normals are brought to unit length.
    ExpectVec(mesh.faceNormals[0], {0, 0, 0.5f});
    for (const auto& vn : mesh.vertexNormals) ExpectVec(vn.normal, {0, 0, 1});
}

TEST_F(TriMeshes, ScaleFactorAndWinding) {
    // The scale comes from the largest signed coordinate, not the largest magnitude. In the last
    // case that is 0.5 although -7 is bigger in size, so everything doubles and (0.5,-1,-4)
    // becomes (1,-2,-8).
    const struct { const char* what; std::vector<Vec3> vertices; Face face; Vec3 scaled1, normal; } cases[] = {
        {"reversed winding", kTriangle, {0, 2, 1}, {0.5f, 0, 0}, {0, 0, -1}},
        {"largest is a z", {{0, 0, 0}, {1, 0, 0}, {0, 1, 4}}, {0, 1, 2}, {0.25f, 0, 0}, {0, -0.9701425f, 0.2425356f}},
        {"negative but one small x", {{-5, -3, -2}, {0.5f, -1, -4}, {-2, -7, -1}}, {0, 1, 2}, {1, -2, -8}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::WriteFile("m._3d", MeshBytes(c.vertices, {c.face}));
        TriMesh mesh;
        ASSERT_TRUE(assets::LoadTriMesh(mesh, "m._3d"));
        ExpectVec(mesh.vertices[1], c.scaled1);
        // A zero normal in the table means that the case checks the scaling alone.
        if (c.normal.x != 0 || c.normal.y != 0 || c.normal.z != 0) ExpectVec(mesh.vertexNormals[0].normal, c.normal);
    }
}

TEST_F(TriMeshes, UsingFacesListEveryCornerInFaceOrder) {
    // Face 0 names vertex 0 twice; vertex 3 is used by no face.
    testsupport::WriteFile("d._3d", MeshBytes({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}},
                                              {{0, 0, 1}, {0, 1, 2}, {2, 1, 0}}));
    TriMesh mesh;
    ASSERT_TRUE(assets::LoadTriMesh(mesh, "d._3d"));
    // An entry is made for each corner, not each face, so face 0 appears twice. The lists of all
    // vertices add up to the nine corners of three faces: 4 + 3 + 2 + 0.
    EXPECT_EQ(UsingFaces(mesh, 0), (std::vector<int32_t>{0, 0, 1, 2}));
    EXPECT_EQ(UsingFaces(mesh, 1), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(UsingFaces(mesh, 2), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(mesh.vertexNormals[3].useCount, 0);
    ExpectVec(mesh.vertexNormals[3].normal, {0, 0, 1});
    // Faces 1 and 2 cancel out: vertex 2's zero sum keeps the starting normal.
    ExpectVec(mesh.vertexNormals[2].normal, {0, 0, 1});
}

// The vertex counts sit on the edges of the 80-vertex blocks: 80 is one block, 81 and 160 are two.
// Loading geometry only leaves out the six fixed steps and counts just the blocks.
TEST_F(TriMeshes, ProgressStepsPerLoad) {
    const struct { int vertices; bool geometryOnly; int32_t steps; } cases[] = {
        {80, false, 6 + 1}, {81, false, 6 + 2}, {160, false, 6 + 2}, {81, true, 2},
    };
    for (const auto& c : cases) {
        std::vector<Vec3> vertices(size_t(c.vertices), Vec3{0.5f, 0.25f, 0});
        // Moves two corners apart so that the face has an area, and makes the largest coordinate 1
        // so that scaling changes nothing.
        vertices[1].x = 1;
        vertices[2].y = 1;
        testsupport::WriteFile("p._3d", MeshBytes(vertices, {{0, 1, 2}}));
        TriMesh mesh;
        const int32_t before = display::LoadProgressSteps;
        const bool loaded = c.geometryOnly ? assets::LoadTriMeshGeometry(mesh, "p._3d")
                                           : assets::LoadTriMesh(mesh, "p._3d");
        ASSERT_TRUE(loaded);
        EXPECT_EQ(display::LoadProgressSteps - before, c.steps) << c.vertices << " " << c.geometryOnly;
        EXPECT_EQ(mesh.faceNormals.size(), 1u);
        EXPECT_EQ(mesh.vertexNormals.size(), size_t(c.vertices));
    }
}

TEST_F(TriMeshes, RecomputedNormalsFollowMovedVertices) {
    testsupport::WriteFile("one._3d", MeshBytes(kTriangle, {{0, 1, 2}}));
    TriMesh mesh;
    ASSERT_TRUE(assets::LoadTriMesh(mesh, "one._3d"));
    const int32_t before = display::LoadProgressSteps;
    mesh.vertices[2] = Vec3{0, 0, 1};   // now in the x-z plane
    // The sums have to start afresh: adding to the old (0,0,1) would tilt the result instead of
    // giving (0,-1,0). The new face normal is (0.5,0,0) x (0,0,1) = (0,-0.5,0).
    assets::ComputeMeshNormals(mesh);
    EXPECT_EQ(display::LoadProgressSteps, before);
    ExpectVec(mesh.faceNormals[0], {0, -0.5f, 0});
    for (const auto& vn : mesh.vertexNormals) ExpectVec(vn.normal, {0, -1, 0});
}

TEST_F(TriMeshes, RefusedFilesLeaveAnEmptyMeshAndSayWhy) {
    std::vector<uint8_t> header(8, 0);
    const int32_t hugeCounts[2] = {0x7fffffff, 0x7fffffff};
    std::memcpy(header.data(), hugeCounts, 8);
    std::vector<uint8_t> shortFaces = MeshBytes(kTriangle, {{0, 1, 2}});
    // Three vertices and one face need 36 + 12 = 48 bytes after the header; dropping the last byte
    // leaves 47.
    shortFaces.resize(shortFaces.size() - 1);
    std::vector<uint8_t> negative = MeshBytes(kTriangle, {{0, 1, 2}});
    // The count is stored low byte first, so fb ff ff ff reads as -5.
    negative[0] = 0xfb; negative[1] = negative[2] = negative[3] = 0xff;   // V = -5
    const struct { const char* what; std::vector<uint8_t> bytes; std::string message; } cases[] = {
        {"missing", {}, "missing"},
        {"huge counts", header, "2147483647 vertices need 25769803764 bytes, 0 left"},
        {"negative count", negative, "-5 vertices"},
        {"short faces", shortFaces, "3 vertices and 1 faces need 48 bytes, 47 left"},
        {"header cut", {3, 0, 0, 0, 1, 0}, "ends 2 bytes early"},
        {"index out of range", MeshBytes(kTriangle, {{0, 1, 3}}), "face 0 uses vertex 3 of 3"},
        {"negative index", MeshBytes(kTriangle, {{0, -1, 2}}), "face 0 uses vertex -1 of 3"},
        {"no positive coordinate", MeshBytes({{-1, -1, -1}, {-2, 0, -1}, {-1, -3, -1}}, {{0, 1, 2}}),
         "largest coordinate 0.000000 is not positive"},
        // Not finite anywhere: as the largest coordinate (every other one
        // would scale to 0 or NaN), below it, or skipped by the search.
        {"infinite largest coordinate", MeshBytes({{0, 0, 0}, {kInf, 0, 0}, {0, 2, 0}}, {{0, 1, 2}}),
         "vertex 1 coordinate inf is not finite"},
        {"minus infinity", MeshBytes({{0, 0, 0}, {1, 0, 0}, {0, 2, -kInf}}, {{0, 1, 2}}),
         "vertex 2 coordinate -inf is not finite"},
        {"NaN", MeshBytes({{0, 0, 0}, {1, kNaN, 0}, {0, 2, 0}}, {{0, 1, 2}}), "vertex 1 coordinate nan is not finite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Empty bytes stand for no file at all, so any file left by an earlier case has to go. A
        // file that exists but is empty is covered by the shortened-file test.
        if (c.bytes.empty()) std::remove("bad._3d"); else testsupport::WriteFile("bad._3d", c.bytes);
        // Both loaders have to refuse the same files in the same words.
        for (bool geometryOnly : {false, true}) {
            TriMesh mesh;
            // A count left from before shows that refusal clears the mesh.
            mesh.vertexCount = 9;
            testing::internal::CaptureStderr();
            const bool loaded = geometryOnly ? assets::LoadTriMeshGeometry(mesh, "bad._3d")
                                             : assets::LoadTriMesh(mesh, "bad._3d");
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "quorvel: assets: bad._3d: " + c.message + "\n");
            EXPECT_FALSE(loaded);
            EXPECT_EQ(mesh.vertexCount, 0);
            EXPECT_EQ(mesh.faceCount, 0);
            EXPECT_TRUE(mesh.vertices.empty() && mesh.faces.empty() && mesh.vertexNormals.empty());
            assets::ComputeMeshNormals(mesh);   // an empty mesh is safe to use
        }
    }
}

TEST_F(TriMeshes, EveryShortenedFileIsRefusedInOneLine) {
    // 8 + 36 + 24 = 68 bytes. A cut at 56 ends neatly after the first face, yet it is refused too,
    // because the header promises two.
    const std::vector<uint8_t> whole = MeshBytes(kTriangle, {{0, 1, 2}, {2, 1, 0}});
    for (size_t length = 0; length < whole.size(); ++length) {
        testsupport::WriteFile("cut._3d", std::vector<uint8_t>(whole.begin(), whole.begin() + length));
        TriMesh mesh;
        testing::internal::CaptureStderr();
        ASSERT_FALSE(assets::LoadTriMesh(mesh, "cut._3d")) << length;
        const std::string messages = testing::internal::GetCapturedStderr();
        ASSERT_EQ(std::count(messages.begin(), messages.end(), '\n'), 1) << length << messages;
        ASSERT_EQ(mesh.vertexCount, 0) << length;
    }
}
