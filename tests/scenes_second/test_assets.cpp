/*
 * Builds small binary assets in memory and writes them to disk under the given name, so that tests
 * can load meshes and scenes of known shape. Both the cube and a caller's own mesh go through the
 * same mesh writer, while the empty scene is put together field by field, in the order its reader
 * expects.
 */
#include "tests/scenes_second/test_assets.h"

#include "tests/support/asset_bytes.h"
#include "tests/support/scratch_dir.h"

namespace scenetest {

void WriteMesh(const std::string& name, const std::vector<Vec3>& vertices, const std::vector<Face>& faces) {
    testsupport::WriteFile(name, testsupport::AssetBytes().Mesh(vertices, faces).bytes);
}

void WriteEmptyScene(const std::string& name, Vec3 eye) {
    constexpr int32_t kPoints = 4;
    testsupport::AssetBytes bytes;
    bytes.Int(kPoints).Int(0);  // no textures
    // The target lies 10 units from the eye along +y, which fixes the viewing direction.
    bytes.Int(1).Camera(kPoints, 60, eye, {eye.x, eye.y + 10, eye.z});
    bytes.Int(0);  // no objects
    bytes.Int(0);  // trailing value
    testsupport::WriteFile(name, bytes.bytes);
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
                // Faces come in pairs along z, y, then x, the positive side first.
                vertices.push_back(f < 2 ? Vec3{a, b, side} : f < 4 ? Vec3{a, side, b} : Vec3{side, a, b});
            }
        }
        // Faces share no vertices, even along edges: face index 2 starts at 2 * 676 = 1352.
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

}  // namespace scenetest
