// Triangle meshes from "._3d" files: loading with scaling, adjacency and
// smooth vertex normals, and environment-mapped drawing.
#pragma once

#include "assets/vec.h"

#include <cstdint>
#include <vector>

namespace assets {

struct VertexNormal {
    Vec3 normal{0.0f, 0.0f, 1.0f};
    int32_t useCount = 0;          // face corners that refer to this vertex
    int32_t firstUsingFace = 0;    // start of this vertex's run in TriMesh::usingFaces
};

struct TriMesh {
    int32_t vertexCount = 0;
    int32_t faceCount = 0;
    std::vector<Vec3> vertices;
    std::vector<VertexNormal> vertexNormals;
    std::vector<Face> faces;
    std::vector<Vec3> faceNormals;   // not normalised
    // Every vertex's using faces, one run per vertex in vertex order
    // (vertexNormals[k].firstUsingFace .. + useCount), increasing face order.
    std::vector<int32_t> usingFaces;
};

// When true, DrawMeshEnvMapped keeps the caller's model-view and projection matrices.
extern bool KeepCallerMatrices;

// Both return false (with a one-line message) and leave an empty mesh when
// the file is missing or inconsistent.
bool LoadTriMesh(TriMesh& mesh, const char* name);
bool LoadTriMeshGeometry(TriMesh& mesh, const char* name);
void ComputeMeshNormals(TriMesh& mesh);
// Where and how DrawMeshEnvMapped draws a mesh. Unless KeepCallerMatrices,
// the projection is the flat box -1..1 (depth -10..10), scaled, then
// moved, then turned about x, y and z in that order.
struct MeshPlacement {
    Vec3 angles;                    // degrees about x, y and z
    Vec3 colour{1, 1, 1};           // the glColor the environment is modulated with
    Vec3 scale{1, 1, 1};
    Vec3 offset;
    bool rotateEnvironment = true;  // the environment turns with the mesh (the texture matrix)
};
void DrawMeshEnvMapped(const TriMesh& mesh, const MeshPlacement& placement);

}  // namespace assets
