#include "tests/scenes_first/scene_assets.h"

#include "tests/support/gl_context.h"

#include <GL/gl.h>

#include <cstring>

namespace scenetest {

namespace {

struct ByteWriter {
    std::vector<uint8_t> bytes;
    void Raw(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    void I32(int32_t v) { Raw(&v, 4); }
    void F32(float v) { Raw(&v, 4); }
    void U8(uint8_t v) { bytes.push_back(v); }
    void Point(double x, double y, double z) {
        F32(static_cast<float>(x));
        F32(static_cast<float>(y));
        F32(static_cast<float>(z));
    }
    void Path(int n, testsupport::Vec p) {
        for (int i = 0; i < n; ++i) Point(p.x, p.y, p.z);
    }
};

// An object standing still at `at`: its corners, triangles, zero texture
// coordinates and extras, a position path and no other path, texture 0.
void WriteObject(ByteWriter& w, int pointCount, const std::vector<testsupport::Vec>& corners,
                 const std::vector<std::array<int32_t, 3>>& faces, testsupport::Vec at) {
    w.I32(static_cast<int32_t>(corners.size()));
    for (const testsupport::Vec& c : corners) w.Point(c.x, c.y, c.z);
    for (size_t i = 0; i < corners.size() * 2; ++i) w.F32(0);  // texture coordinates
    w.I32(static_cast<int32_t>(faces.size()));
    for (const auto& f : faces) {
        for (int32_t index : f) w.I32(index);
    }
    for (size_t i = 0; i < corners.size() * 3; ++i) w.F32(0);  // per-vertex extras
    w.U8(1);
    w.Path(pointCount, at);
    w.U8(0);   // no quad path
    w.U8(0);   // no scale path
    w.I32(0);  // texture index
}

}  // namespace

void WriteTriangleMesh(const std::string& name) {
    ByteWriter w;
    w.I32(3);
    w.I32(1);
    w.Point(0, 0, 0);
    w.Point(1, 0, 0);
    w.Point(0, 1, 0);
    w.I32(0); w.I32(1); w.I32(2);
    testsupport::WriteFile(name, w.bytes);
}

void WriteStarSceneFile(const std::string& name) {
    constexpr int kPoints = 88;  // 29 segments: enough for t up to 27.25
    ByteWriter w;
    w.I32(kPoints);
    w.I32(1);
    char texture[26] = {};
    texture[0] = 2;
    std::memcpy(texture + 1, "st", 2);
    const float one = 1.0f;
    std::memcpy(texture + 18, &one, 4);
    std::memcpy(texture + 22, &one, 4);
    w.Raw(texture, sizeof texture);

    w.I32(1);  // camera
    w.F32(kStarFov);
    w.Path(kPoints, {0, 0, 0});
    w.Path(kPoints, {0, 1, 0});
    for (int i = 0; i < kPoints; ++i) w.F32(0);

    const std::vector<testsupport::Vec> triangle(kStarTriangle.begin(), kStarTriangle.end());
    const std::vector<testsupport::Vec> square = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    w.I32(4);
    WriteObject(w, kPoints, triangle, {{0, 1, 2}}, kStarObjectAt[0]);
    WriteObject(w, kPoints, square, {{0, 1, 2}, {0, 2, 3}}, kStarObjectAt[1]);
    WriteObject(w, kPoints, triangle, {{0, 1, 2}}, kStarObjectAt[2]);
    WriteObject(w, kPoints, triangle, {{0, 1, 2}}, kStarObjectAt[3]);
    w.I32(0);  // trailing value
    testsupport::WriteFile(name, w.bytes);
}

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

void BeginFrame() {
    testsupport::EnsureGlContext();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
}

std::vector<uint8_t> ReadScreen() {
    std::vector<uint8_t> rows(4 * testsupport::kTestWidth * testsupport::kTestHeight);
    glFinish();
    glReadPixels(0, 0, testsupport::kTestWidth, testsupport::kTestHeight, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // glReadPixels gives the bottom row first.
    std::vector<uint8_t> screen(rows.size());
    const size_t rowBytes = 4 * testsupport::kTestWidth;
    for (int y = 0; y < testsupport::kTestHeight; ++y)
        std::memcpy(&screen[y * rowBytes], &rows[(testsupport::kTestHeight - 1 - y) * rowBytes], rowBytes);
    return screen;
}

std::unique_ptr<testsupport::ScratchDir> MakeAssetDir() {
    auto dir = std::make_unique<testsupport::ScratchDir>();
    WriteFirstHalfAssets();
    return dir;
}

}  // namespace scenetest
