// Keyframed scenes from ".p3d" files: a texture table, cameras on paths and
// textured triangle objects with optional position and scale paths.
#pragma once

#include "assets/vec.h"
#include "core/shared.h"

#include <cstdint>
#include <vector>

namespace assets {

struct SceneFileTexture {
    uint8_t nameLength = 0;
    char name[10] = {};     // nameLength characters, zero-terminated
    float blend = 0.0f;
    TextureId id = 0;
    float uScale = 1.0f;
    float vScale = 1.0f;
};

struct SceneFileCamera {
    float fov = 0.0f;
    std::vector<Vec3> eyePath;
    std::vector<Vec3> targetPath;
    std::vector<float> extraPath;
};

struct SceneFileObject {
    int32_t vertexCount = 0;
    std::vector<Vec3> vertices;
    std::vector<Vec2> texCoords;
    int32_t faceCount = 0;
    std::vector<Face> faces;
    std::vector<Vec3> vertexExtras;
    bool hasPath = false;
    std::vector<Vec3> path;
    bool hasQuadPath = false;
    std::vector<float> quadPath;
    bool hasScalePath = false;
    std::vector<Vec3> scalePath;
    int32_t textureIndex = 0;
    bool useBaseColour = true;
    bool visible = true;
};

struct SceneFile {
    int32_t pointCount = 0;
    int32_t textureCount = 0;
    std::vector<SceneFileTexture> textures;
    int32_t cameraCount = 0;
    std::vector<SceneFileCamera> cameras;
    int32_t objectCount = 0;
    std::vector<SceneFileObject> objects;
    int32_t trailingValue = 0;
};

// Returns false (with a one-line message) and leaves an empty scene when the
// file is missing or inconsistent, holds a value that is not finite, or asks
// for more textures, cameras or objects than a scene file may hold.
bool LoadSceneFile(SceneFile& scene, const char* name);
// Fills every texture-table entry's id with a 256 x 256 RGB texture of
// "<name>.raw", one texture per name; each entry moves the loading screen.
void LoadRawTextureSet(SceneFile& scene);

}  // namespace assets
