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
    void Point(float x, float y, float z) { F32(x); F32(y); F32(z); }
    void Path(int n, float x, float y, float z) {
        for (int i = 0; i < n; ++i) Point(x, y, z);
    }
};

void WriteFacelessObject(ByteWriter& w, int pointCount, bool behindCamera) {
    w.I32(0);  // vertices
    w.I32(0);  // faces
    w.U8(behindCamera ? 1 : 0);
    if (behindCamera) w.Path(pointCount, 0, -1.0e6f, 0);
    w.U8(0);   // no quad path
    w.U8(0);   // no scale path
    w.I32(0);  // texture index
}

// A 2 x 2 square facing the camera, 10 units ahead, low on the left.
void WriteSquareObject(ByteWriter& w, int pointCount) {
    w.I32(4);
    w.Point(-1, 0, -1);
    w.Point(1, 0, -1);
    w.Point(1, 0, 1);
    w.Point(-1, 0, 1);
    for (int i = 0; i < 4 * 2; ++i) w.F32(0);  // texture coordinates
    w.I32(2);
    w.I32(0); w.I32(1); w.I32(2);
    w.I32(0); w.I32(2); w.I32(3);
    for (int i = 0; i < 4 * 3; ++i) w.F32(0);  // per-vertex extras
    w.U8(1);
    w.Path(pointCount, -5, 10, -3.5f);
    w.U8(0);
    w.U8(0);
    w.I32(0);
}

}  // namespace

void WriteSolidPicture(const std::string& name, int width, int height, int bytesPerPixel, Rgba colour) {
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * bytesPerPixel);
    for (size_t i = 0; i < bytes.size(); i += bytesPerPixel)
        std::memcpy(&bytes[i], colour.data(), bytesPerPixel);
    testsupport::WriteFile(name, bytes);
}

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
    w.F32(60);
    w.Path(kPoints, 0, 0, 0);
    w.Path(kPoints, 0, 1, 0);
    for (int i = 0; i < kPoints; ++i) w.F32(0);

    w.I32(4);
    WriteFacelessObject(w, kPoints, false);
    WriteSquareObject(w, kPoints);
    WriteFacelessObject(w, kPoints, false);
    WriteFacelessObject(w, kPoints, true);
    w.I32(0);  // trailing value
    testsupport::WriteFile(name, w.bytes);
}

void WriteFirstHalfAssets() {
    const Rgba black{0, 0, 0, 255}, white{255, 255, 255, 255}, clear{0, 0, 0, 0};
    // Star and logo scene.
    WriteStarSceneFile("star.p3d");
    WriteSolidPicture("st.raw", 256, 256, 3, white);
    WriteSolidPicture("nyers6.raw", 512, 384, 4, {0, 255, 0, 255});
    WriteSolidPicture("logo.raw", 256, 512, 3, {255, 0, 0, 255});
    WriteSolidPicture("flare3.raw", 32, 32, 3, white);
    // Lens scene.
    WriteSolidPicture("text.raw", 256, 256, 3, black);
    WriteSolidPicture("lens4.raw", 128, 128, 3, black);
    WriteSolidPicture("screen3.raw", 512, 384, 3, {200, 120, 40, 255});
    WriteSolidPicture("flare2.raw", 32, 32, 3, white);
    WriteSolidPicture("try.raw", 512, 384, 4, clear);
    WriteTriangleMesh("6._3d");
    // Rotating-text scene.
    WriteSolidPicture("rottext.raw", 256, 256, 3, white);
    WriteSolidPicture("try3.raw", 512, 384, 4, clear);
    // Tunnel scene.
    WriteSolidPicture("tunnel.raw", 512, 256, 3, {128, 128, 128, 255});
    WriteSolidPicture("flare.raw", 128, 128, 3, white);
    WriteSolidPicture("a54x.raw", 256, 64, 4, clear);
    WriteSolidPicture("try2.raw", 512, 384, 4, clear);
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

Rgba PixelAt(float ndcX, float ndcY) {
    return testsupport::ReadPixel(testsupport::PixelX(ndcX), testsupport::PixelY(ndcY));
}

std::unique_ptr<testsupport::ScratchDir> MakeAssetDir() {
    auto dir = std::make_unique<testsupport::ScratchDir>();
    WriteFirstHalfAssets();
    return dir;
}

}  // namespace scenetest
