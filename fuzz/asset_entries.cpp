// Feeds arbitrary bytes to the asset loaders: as loose files in the current
// directory, which the archive layer reads before any archive, or as a whole
// archive whose members the loaders read.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/archive_internal.h"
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

// Members of one archive input that the loaders read: each costs every loader.
constexpr size_t kArchiveMemberLimit = 8;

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

void FeedArchiveAssets(const uint8_t* data, size_t size) {
    const archive::ZipArchive* zip = RegisterInputArchive(data, size);
    std::vector<std::string> names;
    for (size_t i = 0; zip != nullptr && i < zip->members.size() && i < kArchiveMemberLimit; ++i)
        names.push_back(zip->members[i].name);
    bool maps = false;
    for (const std::string& name : names) {
        {
            assets::TriMesh mesh;
            if (assets::LoadTriMesh(mesh, name.c_str())) assets::ComputeMeshNormals(mesh);
        }
        {
            assets::TriMesh geometry;
            assets::LoadTriMeshGeometry(geometry, name.c_str());
        }
        {
            assets::SceneFile scene;
            // Each texture the table names costs a 256 x 256 picture.
            if (assets::LoadSceneFile(scene, name.c_str()) && scene.textureCount <= 2)
                assets::LoadRawTextureSet(scene);
        }
        std::vector<uint8_t> pixels;
        display::ReadRawPicture(name.c_str(), 32, 32, 3, pixels);
        maps = maps || name.ends_with(".map");
    }
    if (maps) effects::LoadCityMaps();
    archive::CloseAllArchives();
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
