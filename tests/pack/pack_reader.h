// Reads members of the generated pack through the archive layer, and a
// small independent parser of the mesh and scene formats for the checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace packtest {

std::string PackPath(const char* file);       // a file in the build directory
void OpenPack();                              // registers Quorvel.yip once
bool HasMember(const std::string& name);
int32_t MemberSizeOf(const std::string& name);
std::vector<uint8_t> MemberBytes(const std::string& name);

struct V3 { float x, y, z; };

struct Mesh {
    std::vector<V3> vertices;
    std::vector<int32_t> faces;               // three indices per face
};
bool ParseMesh(const std::vector<uint8_t>& bytes, Mesh& mesh);

struct SceneObjectInfo {
    int32_t vertexCount = 0, faceCount = 0;
    bool hasPath = false, hasQuadPath = false, hasScalePath = false;
    int32_t textureIndex = 0;
    std::vector<V3> vertices, path;
};
struct SceneInfo {
    int32_t pointCount = 0;
    std::vector<std::string> textureNames;
    int32_t cameraCount = 0;
    std::vector<V3> eyePath;                  // first camera
    std::vector<SceneObjectInfo> objects;
    size_t bytesRead = 0;
};
bool ParseScene(const std::vector<uint8_t>& bytes, SceneInfo& scene);

// Loading-screen steps as the loaders take them.
int MeshSteps(int32_t vertexCount);           // 6 + ceil(V / 80)
int SceneSteps(const SceneInfo& scene);       // cameras, objects, paths, then one per texture

// Evaluates a Bezier chain path at t (segment trunc(t), as the renderer does).
V3 EvalPath(const std::vector<V3>& path, float t);

}  // namespace packtest
