// "._3d" meshes: V and F (int32), V points (3 x float32), F faces (3 x int32).
// Loading scales the mesh so that its largest signed coordinate becomes 1,
// then derives face normals, the per-vertex lists of using faces and smooth
// unit vertex normals.
#include "assets/tri_mesh.h"

#include "assets/member_reader.h"
#include "display/loading_screen.h"

#include <GL/gl.h>

#include <cmath>
#include <string>

namespace assets {

bool KeepCallerMatrices = false;

namespace {

static_assert(sizeof(Vec3) == 12 && sizeof(Face) == 12, "file records are read straight into memory");

constexpr int32_t kVerticesPerProgressStep = 80;

// Reads counts, vertices and faces (four reads), allocating each array
// once its count is known to fit in the file.
bool ReadMeshFile(MemberReader& reader, const char* name, TriMesh& mesh, bool advanceWhileReading) {
    const bool opened = OpenForReading(reader, name);
    if (advanceWhileReading) display::AdvanceLoadProgress();
    if (!opened || !ReadInt32(reader, mesh.vertexCount) || !ReadInt32(reader, mesh.faceCount))
        return false;
    if (!CountFits(reader, mesh.vertexCount, 12, "vertices") ||
        !CountFits(reader, mesh.faceCount, 12, "faces"))
        return false;
    const int64_t needed = 12 * (int64_t(mesh.vertexCount) + mesh.faceCount);
    reader.lastCount = std::to_string(mesh.vertexCount) + " vertices and " +
                       std::to_string(mesh.faceCount) + " faces";
    if (needed > reader.remaining) {
        return Refuse(reader, reader.lastCount + " need " + std::to_string(needed) + " bytes, " +
                                  std::to_string(reader.remaining) + " left");
    }
    mesh.vertexNormals.assign(size_t(mesh.vertexCount), VertexNormal{});
    if (advanceWhileReading) display::AdvanceLoadProgress();
    if (!ReadArray(reader, mesh.vertices, mesh.vertexCount, "vertices")) return false;
    mesh.faceNormals.assign(size_t(mesh.faceCount), Vec3{});
    if (advanceWhileReading) display::AdvanceLoadProgress();
    return ReadArray(reader, mesh.faces, mesh.faceCount, "faces");
}

bool CheckFaceIndices(MemberReader& reader, const TriMesh& mesh) {
    for (int32_t f = 0; f < mesh.faceCount; ++f) {
        for (int32_t index : {mesh.faces[f].i0, mesh.faces[f].i1, mesh.faces[f].i2}) {
            if (index < 0 || index >= mesh.vertexCount) {
                return Refuse(reader, "face " + std::to_string(f) + " uses vertex " +
                                          std::to_string(index) + " of " +
                                          std::to_string(mesh.vertexCount));
            }
        }
    }
    return true;
}

// m is the largest signed coordinate (x, y, z of every vertex in order), not
// the largest magnitude; every coordinate is divided by it.
bool ScaleToLargestCoordinate(MemberReader& reader, TriMesh& mesh) {
    display::AdvanceLoadProgress();
    if (mesh.vertexCount == 0) {
        display::AdvanceLoadProgress();
        return true;
    }
    float m = mesh.vertices[0].x;
    for (const Vec3& p : mesh.vertices) {
        if (m < p.x) m = p.x;
        if (m < p.y) m = p.y;
        if (m < p.z) m = p.z;
    }
    display::AdvanceLoadProgress();
    // An infinite or NaN coordinate leaves no usable scale, as m <= 0 does.
    for (size_t k = 0; k < mesh.vertices.size(); ++k) {
        for (float c : {mesh.vertices[k].x, mesh.vertices[k].y, mesh.vertices[k].z}) {
            if (!std::isfinite(c))
                return Refuse(reader, "vertex " + std::to_string(k) + " coordinate " + std::to_string(c) +
                                          " is not finite");
        }
    }
    if (!(m > 0.0f)) return Refuse(reader, "largest coordinate " + std::to_string(m) + " is not positive");
    for (Vec3& p : mesh.vertices) {
        p.x /= m;
        p.y /= m;
        p.z /= m;
    }
    return true;
}

// Every vertex's using faces as one run in mesh.usingFaces: faces in
// increasing order, a face once per corner that names the vertex.
void BuildUsingFaces(TriMesh& mesh) {
    for (const Face& face : mesh.faces)
        for (int32_t index : {face.i0, face.i1, face.i2}) ++mesh.vertexNormals[index].useCount;
    int32_t first = 0;
    for (int32_t k = 0; k < mesh.vertexCount; ++k) {
        if (k % kVerticesPerProgressStep == 0) display::AdvanceLoadProgress();
        mesh.vertexNormals[k].firstUsingFace = first;
        first += mesh.vertexNormals[k].useCount;
    }
    mesh.usingFaces.assign(size_t(first), 0);
    std::vector<int32_t> filled(size_t(mesh.vertexCount), 0);
    for (int32_t f = 0; f < mesh.faceCount; ++f) {
        for (int32_t index : {mesh.faces[f].i0, mesh.faces[f].i1, mesh.faces[f].i2})
            mesh.usingFaces[mesh.vertexNormals[index].firstUsingFace + filled[index]++] = f;
    }
}

void ComputeFaceNormals(TriMesh& mesh) {
    const Vec3* vertices = mesh.vertices.data();
    Vec3* normal = mesh.faceNormals.data();
    for (const Face& face : mesh.faces) {
        const Vec3 p0 = vertices[face.i0], p1 = vertices[face.i1], p2 = vertices[face.i2];
        const Vec3 u{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
        const Vec3 v{p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
        // Products of floats are exact in double; each component is rounded once.
        *normal++ = Vec3{static_cast<float>(double(u.y) * v.z - double(v.y) * u.z),
                         static_cast<float>(double(u.z) * v.x - double(v.z) * u.x),
                         static_cast<float>(double(u.x) * v.y - double(v.x) * u.y)};
    }
}

// Mean of the using faces' normals, made unit length; a zero sum leaves the
// normal as it was.
void ComputeVertexNormals(TriMesh& mesh) {
    const Vec3* faceNormals = mesh.faceNormals.data();
    const int32_t* using_ = mesh.usingFaces.data();
    for (VertexNormal& vn : mesh.vertexNormals) {
        Vec3 s{};
        for (int32_t i = 0; i < vn.useCount; ++i) {
            const Vec3& n = faceNormals[using_[vn.firstUsingFace + i]];
            s.x += n.x;
            s.y += n.y;
            s.z += n.z;
        }
        if (vn.useCount > 0) {
            const float count = static_cast<float>(vn.useCount);
            s = Vec3{s.x / count, s.y / count, s.z / count};
        }
        const float len = static_cast<float>(std::sqrt(double(s.x) * s.x + double(s.y) * s.y + double(s.z) * s.z));
        if (len > 0.0f) vn.normal = Vec3{s.x / len, s.y / len, s.z / len};
    }
}

bool RefuseMesh(MemberReader& reader, TriMesh& mesh) {
    FinishReading(reader);
    mesh = TriMesh{};
    return false;
}

}  // namespace

bool LoadTriMesh(TriMesh& mesh, const char* name) {
    mesh = TriMesh{};
    MemberReader reader;
    const bool loaded = WithMemoryGuard(reader, [&] {
        if (!ReadMeshFile(reader, name, mesh, true)) return false;
        archive::CloseMember(reader.file);
        if (!CheckFaceIndices(reader, mesh) || !ScaleToLargestCoordinate(reader, mesh)) return false;
        display::AdvanceLoadProgress();
        ComputeFaceNormals(mesh);
        BuildUsingFaces(mesh);
        ComputeVertexNormals(mesh);
        return true;
    });
    return loaded || RefuseMesh(reader, mesh);
}

bool LoadTriMeshGeometry(TriMesh& mesh, const char* name) {
    mesh = TriMesh{};
    MemberReader reader;
    const bool loaded = WithMemoryGuard(reader, [&] {
        if (!ReadMeshFile(reader, name, mesh, false)) return false;
        archive::CloseMember(reader.file);
        return CheckFaceIndices(reader, mesh) && ScaleToLargestCoordinate(reader, mesh);
    });
    return loaded || RefuseMesh(reader, mesh);
}

void ComputeMeshNormals(TriMesh& mesh) {
    // A geometry-only mesh has no using-face lists; its normals stay as they are.
    if (mesh.faceNormals.size() != mesh.faces.size()) return;
    ComputeFaceNormals(mesh);
    if (mesh.usingFaces.empty()) return;
    ComputeVertexNormals(mesh);
}

void DrawMeshEnvMapped(const TriMesh& mesh, const MeshPlacement& placement) {
    const auto [angleX, angleY, angleZ] = placement.angles;
    if (!KeepCallerMatrices) {
        const Vec3& scale = placement.scale;
        const Vec3& offset = placement.offset;
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1.0, 1.0, -1.0, 1.0, -10.0, 10.0);
        glScalef(scale.x, scale.y, scale.z);
        glTranslatef(offset.x, offset.y, offset.z);
        glRotatef(angleX, 1.0f, 0.0f, 0.0f);
        glRotatef(angleY, 0.0f, 1.0f, 0.0f);
        glRotatef(angleZ, 0.0f, 0.0f, 1.0f);
    }
    // Each corner's vertex normal is its texture coordinate; the texture
    // matrix can turn the environment with the object.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    if (placement.rotateEnvironment) {
        glRotatef(angleX, 1.0f, 0.0f, 0.0f);
        glRotatef(angleY, 0.0f, 1.0f, 0.0f);
        glRotatef(angleZ, 0.0f, 0.0f, 1.0f);
    }
    glColor3f(placement.colour.x, placement.colour.y, placement.colour.z);
    // A geometry-only mesh still has its (default) normals: sizes match.
    if (mesh.vertexNormals.size() != mesh.vertices.size()) return;
    for (const Face& face : mesh.faces) {
        glBegin(GL_POLYGON);
            for (int32_t index : {face.i0, face.i1, face.i2}) {
                const Vec3& n = mesh.vertexNormals[index].normal;
                const Vec3& p = mesh.vertices[index];
                glTexCoord3f(n.x, n.y, n.z);
                glVertex3f(p.x, p.y, p.z);
            }
        glEnd();
    }
}

}  // namespace assets
