#include "tests/scenes_second/test_assets.h"

#include "tests/support/scratch_dir.h"

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>

namespace scenetest {
namespace {

template <typename T>
void Append(std::vector<uint8_t>& bytes, const T& value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
}

}  // namespace

void WriteMesh(const std::string& name, const std::vector<Vec3>& vertices, const std::vector<Face>& faces) {
    std::vector<uint8_t> bytes;
    Append(bytes, static_cast<int32_t>(vertices.size()));
    Append(bytes, static_cast<int32_t>(faces.size()));
    for (const Vec3& v : vertices) Append(bytes, v);
    for (const Face& f : faces) Append(bytes, f);
    testsupport::WriteFile(name, bytes);
}

void WriteEmptyScene(const std::string& name, Vec3 eye) {
    constexpr int32_t kPoints = 4;
    std::vector<uint8_t> bytes;
    Append(bytes, kPoints);
    Append(bytes, int32_t{0});          // textures
    Append(bytes, int32_t{1});          // cameras
    Append(bytes, 60.0f);               // fov
    for (int i = 0; i < kPoints; ++i) Append(bytes, eye);
    for (int i = 0; i < kPoints; ++i) Append(bytes, Vec3{eye.x, eye.y + 10, eye.z});
    for (int i = 0; i < kPoints; ++i) Append(bytes, 0.0f);
    Append(bytes, int32_t{0});          // objects
    Append(bytes, int32_t{0});          // trailing value
    testsupport::WriteFile(name, bytes);
}

void WriteCube(const std::string& name) {
    constexpr int kSide = 26;
    std::vector<Vec3> vertices;
    std::vector<Face> faces;
    for (int f = 0; f < 6; ++f) {
        const float side = f % 2 == 0 ? 1.0f : -1.0f;
        for (int r = 0; r < kSide; ++r) {
            for (int c = 0; c < kSide; ++c) {
                const float a = -1.0f + 2.0f * c / (kSide - 1), b = -1.0f + 2.0f * r / (kSide - 1);
                vertices.push_back(f < 2 ? Vec3{a, b, side} : f < 4 ? Vec3{a, side, b} : Vec3{side, a, b});
            }
        }
        const int base = f * kSide * kSide;
        for (int r = 0; r + 1 < kSide; ++r) {
            for (int c = 0; c + 1 < kSide; ++c) {
                const int n = base + r * kSide + c;
                faces.push_back({n, n + 1, n + kSide + 1});
                faces.push_back({n, n + kSide + 1, n + kSide});
            }
        }
    }
    WriteMesh(name, vertices, faces);
}

void BeginFrame() {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    for (GLenum mode : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(mode);
        glLoadIdentity();
    }
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
}

}  // namespace scenetest
