// Feeds arbitrary bytes to the asset loaders as loose files in the current
// directory, which the archive layer reads before any archive.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "assets/scene_file.h"
#include "assets/tri_mesh.h"
#include "display/texture.h"
#include "effects/city_data.h"
#include "fuzz/fuzz_entries.h"

namespace fuzz {
namespace {

void WriteLooseFile(const char* name, const uint8_t* data, size_t size) {
    int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    size_t done = 0;
    while (done < size) {
        ssize_t put = write(fd, data + done, size - done);
        if (put <= 0) break;
        done += static_cast<size_t>(put);
    }
    close(fd);
}

struct PictureShape {
    int width, height, bytesPerPixel;
};

// Small shapes, so that the fuzzer can reach a complete picture (a short one
// costs a placeholder of the full size), and a few that no loader should pass.
constexpr PictureShape kPictureShapes[] = {
    {32, 32, 3}, {8, 4, 4}, {1, 1, 3}, {2, 3, 4},
    {0, 0, 3}, {-1, 16, 3}, {16, -1, 4}, {3, 5, 0},
};

constexpr const char* kMapNames[] = {"cammap.map", "automap.map", "grid.map", "colormap.map"};

}  // namespace

void FeedRawPicture(const uint8_t* data, size_t size) {
    if (size == 0) return;
    const PictureShape& shape = kPictureShapes[data[0] % std::size(kPictureShapes)];
    WriteLooseFile("fuzz.raw", data + 1, size - 1);
    std::vector<uint8_t> pixels;
    display::ReadRawPicture("fuzz.raw", shape.width, shape.height, shape.bytesPerPixel, pixels);
    size_t expected = shape.width > 0 && shape.height > 0 && shape.bytesPerPixel > 0
                          ? static_cast<size_t>(shape.width) * static_cast<size_t>(shape.height) *
                                static_cast<size_t>(shape.bytesPerPixel)
                          : 0;
    if (pixels.size() != expected) __builtin_trap();
}

void FeedMesh(const uint8_t* data, size_t size) {
    WriteLooseFile("fuzz._3d", data, size);
    {
        assets::TriMesh mesh;
        if (assets::LoadTriMesh(mesh, "fuzz._3d")) assets::ComputeMeshNormals(mesh);
    }
    assets::TriMesh geometry;
    assets::LoadTriMeshGeometry(geometry, "fuzz._3d");
}

void FeedSceneFile(const uint8_t* data, size_t size) {
    WriteLooseFile("fuzz.p3d", data, size);
    assets::SceneFile scene;
    if (!assets::LoadSceneFile(scene, "fuzz.p3d")) return;
    // The texture names come from the file; each missing one costs a full
    // 256 x 256 placeholder, so only one- and two-entry tables load them.
    if (scene.textureCount <= 2) assets::LoadRawTextureSet(scene);
}

void FeedCityMaps(const uint8_t* data, size_t size) {
    if (size == 0) return;
    // The first byte chooses which maps get the rest of the input; the others
    // are missing.
    for (int i = 0; i < 4; ++i) {
        if (data[0] & (1 << i))
            WriteLooseFile(kMapNames[i], data + 1, size - 1);
        else
            unlink(kMapNames[i]);
    }
    effects::LoadCityMaps();
}

}  // namespace fuzz
