/*
 * Builds scene files in memory, loads them with LoadSceneFile and checks the resulting scene, the
 * exact stderr text and the number of loading-screen steps. The fixture's Load writes the bytes,
 * captures stderr around the call and returns the change in the global step counter. Accepted
 * files are checked field by field, and refused ones must leave an empty scene and a single line
 * giving the reason. LoadRawTextureSet is tested on a hand-made texture table and needs a GL
 * context, which the parsing tests do without.
 */
#include "assets/scene_file.h"

#include "display/loading_screen.h"
#include "tests/support/asset_bytes.h"
#include "tests/support/gl_context.h"
#include "tests/support/scratch_dir.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

using assets::SceneFile;
using testsupport::AssetBytes;

namespace {

constexpr Vec3 kTri[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// Holds the scratch directory for the whole test, since files are written and opened by relative
// name several times within one test.
class SceneFiles : public ::testing::Test {
protected:
    // Loads bytes as "s.p3d"; returns the progress steps taken and the messages.
    int32_t Load(const AssetBytes& file, SceneFile& scene, bool& loaded, std::string& messages) {
        testsupport::WriteFile("s.p3d", file.bytes);
        // The counter is global and keeps running from one load to the next, so only the
        // difference belongs to this load.
        const int32_t before = display::LoadProgressSteps;
        testing::internal::CaptureStderr();
        loaded = assets::LoadSceneFile(scene, "s.p3d");
        messages = testing::internal::GetCapturedStderr();
        return display::LoadProgressSteps - before;
    }
    testsupport::ScratchDir dir;
};

}  // namespace

TEST_F(SceneFiles, OneCameraAndOnePlainObject) {
    // N = 4, no textures, one camera, one object without paths.
    AssetBytes file;
    // The point count N comes first and sizes every path that follows. With N = 4 a camera takes 4
    // bytes of field of view, 48 of eye points, 48 of target points and 16 of extra floats, 116 in
    // all.
    file.Int(4).Int(0).Int(1).Camera(4, 60.0f, {1, 2, 3}, {4, 5, 6});
    // The three zero bytes are the path flags, then come the texture index 0 and the value that
    // closes the file.
    file.Int(1).Triangle(kTri).Byte(0).Byte(0).Byte(0).Int(0).Int(77);
    const int v = 3, f = 1;
    // Checks the builder before the loader is judged by its output: 12 + 116 + 4 + 123 + 4 = 259
    // bytes.
    ASSERT_EQ(file.bytes.size(), size_t(4 + 4 + 4 + (4 + 48 + 48 + 16) + 4 +
                                        (4 + 12 * v + 8 * v + 4 + 12 * f + 12 * v + 3 + 4) + 4));
    SceneFile scene;
    bool loaded = false;
    std::string messages;
    // One step for the camera and one for the object.
    EXPECT_EQ(Load(file, scene, loaded, messages), 2);
    ASSERT_TRUE(loaded) << messages;
    // The object names texture 0 of an empty table: kept, drawn untextured.
    EXPECT_EQ(messages, "quorvel: assets: s.p3d: object 0 uses texture 0 of 0, drawn untextured\n");
    EXPECT_EQ(scene.pointCount, 4);
    EXPECT_TRUE(scene.textures.empty());
    ASSERT_EQ(scene.cameras.size(), 1u);
    EXPECT_EQ(scene.cameras[0].fov, 60.0f);
    EXPECT_EQ(scene.cameras[0].eyePath[3].z, 3.0f);
    EXPECT_EQ(scene.cameras[0].targetPath[0].x, 4.0f);
    EXPECT_EQ(scene.cameras[0].extraPath.size(), 4u);
    ASSERT_EQ(scene.objects.size(), 1u);
    const auto& object = scene.objects[0];
    EXPECT_EQ(object.vertices[1].x, 1.0f);
    EXPECT_EQ(object.texCoords[2].y, 1.0f);
    EXPECT_EQ(object.faces[0].i2, 2);
    EXPECT_FALSE(object.hasPath || object.hasQuadPath || object.hasScalePath);
    EXPECT_TRUE(object.path.empty() && object.quadPath.empty() && object.scalePath.empty());
    EXPECT_TRUE(object.useBaseColour && object.visible);
    EXPECT_EQ(scene.trailingValue, 77);
}

TEST_F(SceneFiles, AnyNonZeroFlagBringsItsPath) {
    AssetBytes file;
    // The name field is nine bytes wide: "abc" is covered by the length 3, then follow X, Y, Z,
    // the bytes 1 and 2, and a padding zero.
    file.Int(4).Int(1).Texture(3, "abcXYZ\1\2", 0.5f, 2.0f, 3.0f).Int(0);
    file.Int(1).Triangle(kTri);
    // The flags are 255, 1 and 2 in turn, so a loader that compared them with 1 would skip two
    // paths and misread everything behind them.
    file.Byte(255).Points(4, {7, 8, 9});
    // The quad path holds four floats for each of the N points, hence 4 * 4 = 16.
    file.Byte(1).Floats(16, 0.25f);
    file.Byte(2).Points(4, {2, 2, 2});
    // Texture 0 exists in this one-entry table, which is why no message is expected.
    file.Int(0).Int(-1);
    SceneFile scene;
    bool loaded = false;
    std::string messages;
    // One step for the object and one for each of its three paths; the texture record adds none.
    EXPECT_EQ(Load(file, scene, loaded, messages), 4);
    ASSERT_TRUE(loaded) << messages;
    EXPECT_EQ(messages, "");
    const auto& object = scene.objects[0];
    EXPECT_TRUE(object.hasPath && object.hasQuadPath && object.hasScalePath);
    EXPECT_EQ(object.path[3].y, 8.0f);
    EXPECT_EQ(object.quadPath.size(), 16u);
    EXPECT_EQ(object.scalePath[0].z, 2.0f);
    EXPECT_EQ(scene.trailingValue, -1);
    // Name length 3: the six bytes after the name are ignored.
    ASSERT_EQ(scene.textures.size(), 1u);
    EXPECT_EQ(std::string(scene.textures[0].name), "abc");
    EXPECT_EQ(scene.textures[0].blend, 0.5f);
    EXPECT_EQ(scene.textures[0].uScale, 2.0f);
    EXPECT_EQ(scene.textures[0].vScale, 3.0f);
}

TEST_F(SceneFiles, NameLengthAboveNineIsCut) {
    AssetBytes file;
    // "ninechars" fills the whole field and leaves no terminator in the file, so reading the name
    // as a C string below depends on the loader adding one after cutting 200 to 9.
    file.Int(0).Int(1).Texture(200, "ninechars", 0, 1, 1).Int(0).Int(0).Int(0);
    SceneFile scene;
    bool loaded = false;
    std::string messages;
    Load(file, scene, loaded, messages);
    ASSERT_TRUE(loaded) << messages;
    EXPECT_EQ(scene.textures[0].nameLength, 9);
    EXPECT_EQ(std::string(scene.textures[0].name), "ninechars");
}

// Objects whose texture lies outside the table are kept and said once, with
// how many more share the problem; as many objects as a file may hold load.
TEST_F(SceneFiles, ARepeatedProblemIsSaidOnceWithACount) {
    const struct { int32_t objects; std::string message; } cases[] = {
        {2, "object 0 uses texture 7 of 1, drawn untextured ... and 1 more\n"},
        {1023, "object 0 uses texture 7 of 1, drawn untextured ... and 1,022 more\n"},
    };
    for (const auto& c : cases) {
        AssetBytes file;
        // The extra object brings the larger case to 1023 + 1 = 1024, exactly the most a file may
        // hold.
        file.Int(0).Int(1).Texture(3, "abc", 0, 1, 1).Int(0).Int(c.objects + 1);
        // An object without vertices or faces is two zero counts, three flags and a texture index,
        // 15 bytes. Index 7 lies outside the table of one.
        for (int32_t i = 0; i < c.objects; ++i) file.Int(0).Int(0).Byte(0).Byte(0).Byte(0).Int(7);
        file.Int(0).Int(0).Byte(0).Byte(0).Byte(0).Int(0);   // one object in range
        file.Int(0);
        SceneFile scene;
        bool loaded = false;
        std::string messages;
        EXPECT_EQ(Load(file, scene, loaded, messages), c.objects + 1);
        EXPECT_TRUE(loaded);
        EXPECT_EQ(messages, "quorvel: assets: s.p3d: " + c.message);
        EXPECT_EQ(scene.objects.size(), size_t(c.objects + 1));
    }
}

TEST_F(SceneFiles, RefusedFilesLeaveAnEmptySceneAndSayWhy) {
    // Four path points, no textures and no cameras, so the next integer added is the object count.
    const auto header = [] { AssetBytes b; b.Int(4).Int(0).Int(0); return b; };
    AssetBytes hugeTextures, hugeCameras, hugeObjects, hugeVertices, hugePoints, badFace, cut;
    // Each huge count is multiplied by the smallest size of its record: 26 bytes for a texture,
    // 116 for a camera when N = 4, 15 for an object, 32 for a vertex with its texture coordinate
    // and normal. 2147483647 * 26 = 55834574822 does not fit in 32 bits, so the expected messages
    // hold only if the sizes are computed in a wider type.
    hugeTextures.Int(4).Int(0x7fffffff);
    hugeCameras.Int(4).Int(0).Int(100000);
    hugeObjects = header(); hugeObjects.Int(0x40000000);
    hugeVertices = header(); hugeVertices.Int(1).Int(0x7fffffff).Floats(3, 0.0f);
    // A huge N does no harm while nothing uses it: without cameras the triangle still loads, and
    // the refusal comes when the first flag asks for N points of 12 bytes.
    hugePoints.Int(0x7fffffff).Int(0).Int(0).Int(1).Triangle(kTri).Byte(1);
    // Index 3 is the first one past the end of a three-vertex object.
    badFace = header(); badFace.Int(1).Triangle(kTri, {0, 3, 1}).Byte(0).Byte(0).Byte(0).Int(0).Int(0);
    cut = header(); cut.Int(0);   // no trailing value
    // Counts the file really holds, one beyond what a scene file may ask for.
    AssetBytes manyTextures, manyCameras, manyObjects;
    // A count whose bytes are absent is refused for its size before the limit is looked at, as
    // with the 100000 cameras above. Reaching the limit message therefore takes 65 real records.
    manyTextures.Int(4).Int(65);
    for (int i = 0; i < 65; ++i) manyTextures.Texture(1, "t", 0, 1, 1);
    manyCameras.Int(0).Int(0).Int(65).Floats(65, 60.0f);   // with N = 0 a camera is its fov alone
    manyObjects = header(); manyObjects.Int(1025);
    for (int i = 0; i < 1025; ++i) manyObjects.Int(0).Int(0).Byte(0).Byte(0).Byte(0).Int(0);
    // Values that are not finite, wherever the file holds them.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Vec3 nanTri[3] = {{0, 0, 0}, {1, nan, 0}, {0, 1, 0}};
    AssetBytes nanFov, infEye, nanVertex, infTexCoord, nanScalePath, infUScale;
    nanFov.Int(4).Int(0).Int(1).Camera(4, nan, {1, 2, 3}, {4, 5, 6});
    // The camera is complete, so its size passes and only the value can be at fault. Three good
    // points come first, which makes the bad one point 3.
    infEye.Int(4).Int(0).Int(1).Float(60).Points(3, {0, 0, 0}).Points(1, {0, inf, 0}).Points(4, {0, 0, 0}).Floats(4, 0);
    nanVertex = header(); nanVertex.Int(1).Triangle(nanTri).Byte(0).Byte(0).Byte(0).Int(0).Int(0);
    infTexCoord = header();
    // Five zeros and then -inf put the bad value in the second half of the third pair, so texture
    // coordinate 2 is named.
    infTexCoord.Int(1).Int(3).Raw(kTri, 36).Floats(5, 0.0f).Float(-inf).Int(0).Floats(9, 0.0f);
    nanScalePath = header();
    // The first two flags are off, so the four points belong to the scale path; the third of them,
    // point 2, holds the NaN.
    nanScalePath.Int(1).Triangle(kTri).Byte(0).Byte(0).Byte(1).Points(2, {1, 1, 1}).Points(2, {nan, 1, 1});
    infUScale.Int(4).Int(1).Texture(3, "abc", 0, inf, 1);
    // A step is taken when a camera, object or path is begun, before its contents are checked. A
    // NaN field of view in the first camera thus gives 1, a bad scale path gives 2 (object and
    // path), and trouble in the header or the texture table gives 0.
    const struct { const char* what; AssetBytes file; int32_t steps; std::string message; } cases[] = {
        {"negative point count", AssetBytes().Int(-3), 0, "-3 path points"},
        {"huge texture count", hugeTextures, 0, "2147483647 textures need 55834574822 bytes, 0 left"},
        {"huge camera count", hugeCameras, 0, "100000 cameras need 11600000 bytes, 0 left"},
        {"huge object count", hugeObjects, 0, "1073741824 objects need 16106127360 bytes, 0 left"},
        {"huge vertex count", hugeVertices, 1, "2147483647 vertices need 68719476704 bytes, 12 left"},
        {"huge point count", hugePoints, 2, "2147483647 path points need 25769803764 bytes, 0 left"},
        {"face outside the object", badFace, 1, "object 0 face 0 uses vertex 3 of 3"},
        {"cut short", cut, 0, "ends 4 bytes early"},
        {"65 textures", manyTextures, 0, "65 textures, more than the 64 a scene file may hold"},
        {"65 cameras", manyCameras, 0, "65 cameras, more than the 64 a scene file may hold"},
        {"1025 objects", manyObjects, 0, "1025 objects, more than the 1024 a scene file may hold"},
        {"NaN field of view", nanFov, 1, "camera 0 field of view is nan, not a finite number"},
        {"infinite eye point", infEye, 1, "camera 0 eye path point 3 holds inf, not a finite number"},
        {"NaN vertex", nanVertex, 1, "object 0 vertex 1 holds nan, not a finite number"},
        {"infinite texture coordinate", infTexCoord, 1, "object 0 texture coordinate 2 holds -inf, not a finite number"},
        {"NaN scale path point", nanScalePath, 2, "object 0 scale path point 2 holds nan, not a finite number"},
        {"infinite texture scale", infUScale, 0, "texture 0 u scale is inf, not a finite number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SceneFile scene;
        // Stale values in the scene and in loaded show that a refusal really resets both, rather
        // than leaving them as they were.
        scene.pointCount = 5;
        bool loaded = true;
        std::string messages;
        EXPECT_EQ(Load(c.file, scene, loaded, messages), c.steps);
        EXPECT_FALSE(loaded);
        EXPECT_EQ(messages, "quorvel: assets: s.p3d: " + c.message + "\n");
        EXPECT_EQ(scene.pointCount, 0);
        EXPECT_TRUE(scene.textures.empty() && scene.cameras.empty() && scene.objects.empty());
    }
    // The loop wrote a file for every case, so a missing file is tried separately under a name
    // that no case uses.
    SceneFile scene;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(assets::LoadSceneFile(scene, "absent.p3d"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "quorvel: assets: absent.p3d: missing\n");
}

TEST_F(SceneFiles, TextureSetOpensEachNameInTableOrder) {
    testsupport::EnsureGlContext();
    SceneFile scene;
    // The six entries form three pairs of equal names: one missing file, one that exists and one
    // that is refused.
    scene.textures.resize(6);
    std::snprintf(scene.textures[0].name, 10, "second");
    std::snprintf(scene.textures[1].name, 10, "first");
    std::snprintf(scene.textures[2].name, 10, "..\\up");
    std::snprintf(scene.textures[3].name, 10, "first");
    std::snprintf(scene.textures[4].name, 10, "secret");
    std::snprintf(scene.textures[5].name, 10, "..\\up");
    // The length, not the terminator, ends a name. "second" and "secret" both cut to 3 become
    // "sec" and have to share one texture.
    scene.textures[0].nameLength = 3;   // "sec"
    scene.textures[1].nameLength = 5;
    scene.textures[2].nameLength = 5;
    scene.textures[3].nameLength = 5;
    scene.textures[4].nameLength = 3;   // "sec" again
    scene.textures[5].nameLength = 5;
    // An id left from earlier must not be taken as a sign that the entry is already loaded.
    scene.textures[1].id = 999;
    std::vector<uint8_t> green;
    // 256 by 256 texels of three bytes each. One colour throughout makes the result independent of
    // row order.
    for (int i = 0; i < 256 * 256; ++i) green.insert(green.end(), {0, 200, 0});
    testsupport::WriteFile("first.raw", green);
    const int32_t before = display::LoadProgressSteps;
    testing::internal::CaptureStderr();
    assets::LoadRawTextureSet(scene);
    // One line for each failing name, in table order; "first" loads and says nothing.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "quorvel: assets: sec.raw: missing\n"
              "quorvel: assets: ..\\up.raw: not a plain file name\n");
    // Every entry is a step; a name given again shares the texture made
    // for it, and its problem is not said again.
    EXPECT_EQ(display::LoadProgressSteps - before, 6);
    EXPECT_EQ(scene.textures[3].id, scene.textures[1].id);
    EXPECT_EQ(scene.textures[4].id, scene.textures[0].id);
    EXPECT_EQ(scene.textures[5].id, scene.textures[2].id);
    // Sharing goes by name, not by outcome: two names that both fail still get a placeholder
    // texture each.
    EXPECT_NE(scene.textures[0].id, scene.textures[2].id);
    // The file's id is replaced; the missing and refused names get the placeholder.
    ASSERT_NE(scene.textures[1].id, 999u);
    const struct { size_t entry; std::vector<uint8_t> texel; } cases[] = {
        {0, {255, 0, 255, 255}}, {1, {0, 200, 0, 255}}, {2, {255, 0, 255, 255}},
    };
    // glGetTexImage writes the whole level without knowing the buffer's length, so this has room
    // for 256 by 256 texels of four bytes. A larger placeholder image would need a larger buffer.
    std::vector<uint8_t> texels(256 * 256 * 4);
    for (const auto& c : cases) {
        glBindTexture(GL_TEXTURE_2D, scene.textures[c.entry].id);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        EXPECT_EQ(std::vector<uint8_t>(texels.begin(), texels.begin() + 4), c.texel) << c.entry;
    }
    // An empty table loads nothing and does not move the loading screen.
    SceneFile empty;
    assets::LoadRawTextureSet(empty);
    // Still counted from before the first set, so an unchanged 6 means the empty table added
    // nothing.
    EXPECT_EQ(display::LoadProgressSteps - before, 6);
}

TEST_F(SceneFiles, EveryShortenedFileIsRefusedInOneLine) {
    AssetBytes file;
    // Uses every kind of record, a texture, a camera and an object with all three paths, so that
    // the cuts fall inside each of them. Texture index 0 is in range, which keeps the untextured
    // message from adding a second line.
    file.Int(4).Int(1).Texture(3, "abc", 0, 1, 1).Int(1).Camera(4, 45.0f, {0, -9, 0}, {0, 0, 0});
    file.Int(1).Triangle(kTri).Byte(1).Points(4, {1, 1, 1}).Byte(1).Floats(16, 0).Byte(1).Points(4, {1, 1, 1});
    file.Int(0).Int(5);
    // Runs from the empty file to one byte short of the whole, 0 to 444 of 445 bytes; the complete
    // file is left out because it would load.
    for (size_t length = 0; length < file.bytes.size(); ++length) {
        AssetBytes shortened;
        shortened.bytes.assign(file.bytes.begin(), file.bytes.begin() + length);
        SceneFile scene;
        bool loaded = true;
        std::string messages;
        Load(shortened, scene, loaded, messages);
        // ASSERT stops at the first bad length instead of repeating the same failure for hundreds
        // of others.
        ASSERT_FALSE(loaded) << length;
        ASSERT_EQ(std::count(messages.begin(), messages.end(), '\n'), 1) << length << messages;
        ASSERT_TRUE(scene.objects.empty()) << length;
    }
}
