/*
 * Builds the binary files the scenes load and reads back whole frames for comparison. The mesh and
 * the star scene are assembled byte by byte in an AssetBytes buffer and written in one go, while
 * pictures go through the test-picture writers. The writers get bare file names and no directory,
 * so MakeAssetDir creates the scratch directory before anything is written. DrawPlainAndPictured
 * later overwrites chosen pictures in place, reloads the scene and captures each pass through
 * ReadScreen, so it needs a GL context as well.
 */
#include "tests/scenes_first/scene_assets.h"

#include "core/shared.h"
#include "tests/support/asset_bytes.h"
#include "tests/support/gl_context.h"

#include <GL/gl.h>

#include <cstring>

namespace scenetest {

namespace {

using testsupport::AssetBytes;

Vec3 Narrowed(testsupport::Vec v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

// An object standing still at `at`: its corners, triangles, zero texture
// coordinates and extras, a position path and no other path, texture 0.
void WriteObject(AssetBytes& w, int pointCount, const std::vector<testsupport::Vec>& corners,
                 const std::vector<Face>& faces, testsupport::Vec at) {
    const int n = static_cast<int>(corners.size());
    // The order and width of these writes are the file layout: the float runs carry no count of
    // their own, so their lengths (2n and 3n) must follow from the corner count written first.
    w.Int(n);
    for (const testsupport::Vec& c : corners) w.Points(1, Narrowed(c));
    w.Floats(2 * n, 0);  // texture coordinates
    w.Int(static_cast<int32_t>(faces.size()));
    // Copies the face's memory as it is, so Face must stay three packed 32-bit indices.
    for (const Face& f : faces) w.Raw(&f, 12);
    w.Floats(3 * n, 0);  // per-vertex extras
    w.Byte(1).Points(pointCount, Narrowed(at));
    w.Byte(0);  // no quad path
    w.Byte(0);  // no scale path
    w.Int(0);   // texture index
}

}  // namespace

void WriteTriangleMesh(const std::string& name) {
    testsupport::WriteFile(name, AssetBytes().Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}).bytes);
}

void WriteStarSceneFile(const std::string& name) {
    // Each segment adds three points to a shared first one: 3 * 29 + 1 = 88.
    constexpr int kPoints = 88;  // 29 segments: enough for t up to 27.25
    AssetBytes w;
    w.Int(kPoints).Int(1);
    w.Texture(2, "st", 0, 1, 1, 0);
    w.Int(1).Camera(kPoints, kStarFov, {0, 0, 0}, {0, 1, 0});

    const std::vector<testsupport::Vec> triangle(kStarTriangle.begin(), kStarTriangle.end());
    // Lies in the plane y = 0, so it faces a camera looking along +y; its two triangles share the
    // diagonal from corner 0 to corner 2.
    const std::vector<testsupport::Vec> square = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    // Must equal the number of WriteObject calls below, whose order follows kStarObjectAt.
    w.Int(4);
    WriteObject(w, kPoints, triangle, {{0, 1, 2}}, kStarObjectAt[0]);
    WriteObject(w, kPoints, square, {{0, 1, 2}, {0, 2, 3}}, kStarObjectAt[1]);
    WriteObject(w, kPoints, triangle, {{0, 1, 2}}, kStarObjectAt[2]);
    WriteObject(w, kPoints, triangle, {{0, 1, 2}}, kStarObjectAt[3]);
    w.Int(0);  // trailing value
    testsupport::WriteFile(name, w.bytes);
}

// The tests pass the same keys to PictureColour to work out expected colours, such as 90 for the
// lens background and 210 for the rotating-text overlay, so a key changed here must change there
// too.
void WriteFirstHalfAssets() {
    using testsupport::WritePicture;
    using testsupport::WriteSolidPicture;
    const Rgba white{255, 255, 255, 255};
    // Star and logo scene.
    WriteStarSceneFile("star.p3d");
    WriteSolidPicture("st.raw", 256, 256, 3, white);
    WritePicture("nyers6.raw", 512, 384, 4, 30);
    WritePicture("logo.raw", 256, 512, 3, 60);
    WriteSolidPicture("flare3.raw", 32, 32, 3, white);
    // Lens scene.
    WritePicture("screen3.raw", 512, 384, 3, 90);
    WritePicture("text.raw", 256, 256, 3, 120);
    WritePicture("lens4.raw", 128, 128, 3, 150);
    WriteSolidPicture("flare2.raw", 32, 32, 3, white);
    WritePicture("try.raw", 512, 384, 4, 180);
    WriteTriangleMesh("6._3d");
    // Rotating-text scene.
    WriteSolidPicture("rottext.raw", 256, 256, 3, white);
    WritePicture("try3.raw", 512, 384, 4, 210);
    // Tunnel scene.
    WritePicture("tunnel.raw", 512, 256, 3, 240);
    WritePicture("flare.raw", 128, 128, 3, 20);
    WritePicture("a54x.raw", 256, 64, 4, 50);
    WritePicture("try2.raw", 512, 384, 4, 80);
}

std::vector<uint8_t> ReadScreen() {
    std::vector<uint8_t> rows(4 * testsupport::kTestWidth * testsupport::kTestHeight);
    glFinish();
    glReadPixels(0, 0, testsupport::kTestWidth, testsupport::kTestHeight, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // glReadPixels gives the bottom row first.
    std::vector<uint8_t> screen(rows.size());
    const size_t rowBytes = 4 * testsupport::kTestWidth;
    // Screen row 0 comes from the last row read, and the last screen row from row 0.
    for (int y = 0; y < testsupport::kTestHeight; ++y)
        std::memcpy(&screen[y * rowBytes], &rows[(testsupport::kTestHeight - 1 - y) * rowBytes], rowBytes);
    return screen;
}

PlainAndPictured DrawPlainAndPictured(const std::vector<LayerPicture>& layers, uint32_t seed, void (*load)(),
                                      const std::function<void()>& draw) {
    PlainAndPictured frames;
    // The plain pass comes first so that the test pictures are what remains on disk for later
    // loads.
    for (bool pictured : {false, true}) {
        for (const LayerPicture& layer : layers) {
            if (pictured) testsupport::WritePicture(layer.name, layer.width, layer.height, layer.bytesPerPixel, layer.key);
            else testsupport::WriteSolidPicture(layer.name, layer.width, layer.height, layer.bytesPerPixel, layer.plain);
        }
        // Reseeding before the load gives both passes the same random numbers in load and draw,
        // leaving the pictures as the only intended difference.
        core::SeedRandom(seed);
        load();
        BeginFrame();
        draw();
        (pictured ? frames.pictured : frames.plain) = ReadScreen();
    }
    return frames;
}

std::unique_ptr<testsupport::ScratchDir> MakeAssetDir() {
    // The caller owns the directory and must keep it for as long as scenes load from it.
    auto dir = std::make_unique<testsupport::ScratchDir>();
    WriteFirstHalfAssets();
    return dir;
}

}  // namespace scenetest
