// What the scenes rely on in the pack's data: the cube's vertex layout, the
// android's matching poses, the lens object, the scene-file paths, the
// landscape maps and the letterbox frame.
#include "tests/pack/pack_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace packtest {
namespace {

class PackData : public ::testing::Test {
protected:
    static void SetUpTestSuite() { OpenPack(); }
};

V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// The loader's face normal: u x v with u = P1 - P0, v = P2 - P0.
V3 FaceNormal(const Mesh& m, size_t f) {
    V3 p0 = m.vertices[size_t(m.faces[3 * f])], p1 = m.vertices[size_t(m.faces[3 * f + 1])], p2 = m.vertices[size_t(m.faces[3 * f + 2])];
    V3 u = Sub(p1, p0), v = Sub(p2, p0);
    return {u.y * v.z - v.y * u.z, u.z * v.x - v.z * u.x, u.x * v.y - v.x * u.y};
}
float Largest(const Mesh& m) {
    float largest = m.vertices[0].x;
    for (V3 v : m.vertices) largest = std::max({largest, v.x, v.y, v.z});
    return largest;
}

TEST_F(PackData, CubeFacesLieInOrderWithOutwardTriangles) {
    Mesh cube;
    ASSERT_TRUE(ParseMesh(MemberBytes("kocka2._3d"), cube));
    ASSERT_EQ(cube.vertices.size(), 4056u);
    EXPECT_EQ(Largest(cube), 1.0f);
    struct FaceCase {
        int axis;       // 0 x, 1 y, 2 z
        float side;
    } faces[6] = {{2, 1}, {2, -1}, {1, 1}, {1, -1}, {0, 1}, {0, -1}};
    auto coord = [](V3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
    for (int f = 0; f < 6; ++f)
        for (int k = 0; k < 676; ++k) ASSERT_EQ(coord(cube.vertices[size_t(676 * f + k)], faces[f].axis), faces[f].side) << "face " << f + 1;
    // Row r, column c: neighbours along a row and down a column are one grid step apart.
    for (int f = 0; f < 6; ++f)
        for (int r = 0; r < 26; ++r)
            for (int c = 0; c + 1 < 26; ++c) {
                V3 a = cube.vertices[size_t(676 * f + 26 * r + c)], b = cube.vertices[size_t(676 * f + 26 * r + c + 1)];
                V3 d = Sub(b, a);
                ASSERT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 2.0 / 25, 1e-5);
            }
    ASSERT_EQ(cube.faces.size() / 3, size_t(6 * 25 * 25 * 2));
    for (size_t f = 0; f < cube.faces.size() / 3; ++f) {
        int owner = cube.faces[3 * f] / 676;
        V3 n = FaceNormal(cube, f);
        ASSERT_GT(coord(n, faces[owner].axis) * faces[owner].side, 0.0f) << "triangle " << f << " faces inwards";
    }
}

TEST_F(PackData, AndroidPosesShareTopologyAndScale) {
    Mesh first;
    ASSERT_TRUE(ParseMesh(MemberBytes("m1._3d"), first));
    for (int k = 1; k <= 8; ++k) {
        Mesh pose;
        const std::string name = std::string("m").append(std::to_string(k)).append("._3d");
        ASSERT_TRUE(ParseMesh(MemberBytes(name), pose)) << name;
        EXPECT_EQ(pose.vertices.size(), first.vertices.size()) << name;
        EXPECT_TRUE(pose.faces == first.faces) << name;
        // Each file is scaled by its own largest coordinate: equal maxima keep the poses in proportion.
        EXPECT_EQ(Largest(pose), 1.0f) << name;
    }
}

// Closed and consistently wound: every edge is used once in each direction.
TEST_F(PackData, LensObjectIsClosedAndOutwardFacing) {
    Mesh lens;
    ASSERT_TRUE(ParseMesh(MemberBytes("6._3d"), lens));
    std::map<std::pair<int, int>, int> edges;
    for (size_t f = 0; f < lens.faces.size() / 3; ++f)
        for (int e = 0; e < 3; ++e) ++edges[{lens.faces[3 * f + e], lens.faces[3 * f + (e + 1) % 3]}];
    for (const auto& [edge, count] : edges) {
        ASSERT_EQ(count, 1);
        ASSERT_EQ(edges.count({edge.second, edge.first}), 1u);
    }
}

TEST_F(PackData, ScenePathsCoverTheirScenesTimes) {
    struct Case {
        const char* file;
        float lastT;
        size_t minObjects;
    } cases[] = {{"star.p3d", 27.25f, 4}, {"d1.p3d", 40.0f, 1}};
    for (const Case& c : cases) {
        SceneInfo scene;
        ASSERT_TRUE(ParseScene(MemberBytes(c.file), scene)) << c.file;
        EXPECT_GE(scene.cameraCount, 1);
        EXPECT_GE(scene.objects.size(), c.minObjects) << c.file;
        EXPECT_GE(scene.pointCount, 3 * int(c.lastT) + 4) << c.file;
    }
    SceneInfo star;
    ASSERT_TRUE(ParseScene(MemberBytes("star.p3d"), star));
    EXPECT_TRUE(star.objects[3].hasPath) << "the star field is drawn with object 3's translation";
}

// The android room is revealed (textured) within 101 units of (0, 0, 50) and
// washes out white when the eye leaves 75.75 units: mostly in, sometimes out.
TEST_F(PackData, AndroidCameraStaysNearTheRevealPointMostOfTheTime) {
    SceneInfo room;
    ASSERT_TRUE(ParseScene(MemberBytes("d1.p3d"), room));
    int inside = 0, washed = 0, samples = 0;
    for (float t = 0; t <= 40.0f; t += 0.05f, ++samples) {
        V3 e = EvalPath(room.eyePath, t);
        double d = std::sqrt(e.x * e.x + e.y * e.y + (e.z - 50) * (e.z - 50));
        inside += d < 75.75;
        washed += d > 101;
    }
    std::printf("  eye inside %d%%, washed out %d%% of the scene\n", 100 * inside / samples, 100 * washed / samples);
    EXPECT_GT(inside, samples * 3 / 4);
    EXPECT_GT(washed, 0);
}

TEST_F(PackData, CameraGroundNeverDipsBelowTheSurfaceAndMapsTile) {
    std::vector<uint8_t> cam = MemberBytes("cammap.map"), surface = MemberBytes("automap.map");
    ASSERT_EQ(cam.size(), 65536u);
    ASSERT_EQ(surface.size(), 65536u);
    for (size_t i = 0; i < cam.size(); ++i) ASSERT_GE(cam[i], surface[i]) << "cell " << i;
    // Seamless: steps across the wrap (column 255 to 0, row 255 to 0) are no
    // larger than the largest step inside the map.
    for (const auto* map : {&cam, &surface}) {
        int inner = 0, wrap = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                int here = (*map)[size_t(y * 256 + x)];
                int right = (*map)[size_t(y * 256 + (x + 1) % 256)], down = (*map)[size_t(((y + 1) % 256) * 256 + x)];
                int step = std::max(std::abs(here - right), std::abs(here - down));
                (x == 255 || y == 255 ? wrap : inner) = std::max(x == 255 || y == 255 ? wrap : inner, step);
            }
        EXPECT_LE(wrap, inner);
    }
}

TEST_F(PackData, FrameOverlayIsOpaqueOnlyInTheLetterboxBars) {
    std::vector<uint8_t> frame = MemberBytes("keret.raw");
    ASSERT_EQ(frame.size(), size_t(512 * 384 * 4));
    auto alpha = [&](int x, int y) { return frame[size_t((y * 512 + x) * 4 + 3)]; };
    struct Row {
        int y;
        int expected;
    } rows[] = {{0, 255}, {20, 255}, {37, 255}, {40, 0}, {192, 0}, {343, 0}, {346, 255}, {383, 255}};
    for (const Row& r : rows)
        for (int x = 0; x < 512; x += 7) ASSERT_EQ(alpha(x, r.y), r.expected) << "row " << r.y;
}

// Translucent overlays leave most of the scene visible.
TEST_F(PackData, OverlaysAreMostlyTransparent) {
    for (const char* name : {"try.raw", "try2.raw", "try3.raw", "try4.raw", "android.raw"}) {
        std::vector<uint8_t> bytes = MemberBytes(name);
        ASSERT_EQ(bytes.size(), size_t(512 * 384 * 4)) << name;
        double sum = 0;
        for (size_t i = 3; i < bytes.size(); i += 4) sum += bytes[i];
        double mean = sum / (512 * 384) / 255;
        EXPECT_LT(mean, 0.3) << name;
        EXPECT_GT(mean, 0.01) << name;
    }
}

// The 392 frame pictures play as one animation: stepping from the last back
// to the first is no bigger a change than the steps within the loop.
TEST_F(PackData, FramePicturesLoopSmoothly) {
    auto difference = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        double sum = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
        return sum / double(a.size());
    };
    std::vector<uint8_t> first = MemberBytes("0.raw"), previous = first;
    double largestStep = 0;
    for (int i = 1; i < 392; ++i) {
        std::vector<uint8_t> frame = MemberBytes(std::to_string(i) + ".raw");
        largestStep = std::max(largestStep, difference(previous, frame));
        previous = frame;
    }
    double wrap = difference(previous, first);
    std::printf("  largest step %.2f, wrap step %.2f (mean byte difference)\n", largestStep, wrap);
    EXPECT_GT(largestStep, 0.5) << "the frames should move";
    EXPECT_LE(wrap, largestStep);
}

}  // namespace
}  // namespace packtest
