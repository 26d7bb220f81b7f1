// Small 3-D helpers for the meshes and scene files.
#pragma once

#include "tools/pack/common.h"

#include <cmath>
#include <vector>

namespace pack {

struct V3 {
    double x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline V3 Normalize(V3 a) {
    double l = std::sqrt(Dot(a, a));
    return l > 0 ? a * (1.0 / l) : a;
}

struct Tri {
    int a, b, c;
};

struct MeshData {
    std::vector<V3> vertices;
    std::vector<Tri> faces;
};

// Adds a triangle whose corners run counter-clockwise seen from `outside`
// (a direction the face should point to), swapping two corners if needed.
inline void AddFacing(MeshData& mesh, int a, int b, int c, V3 outside) {
    V3 n = Cross(mesh.vertices[b] - mesh.vertices[a], mesh.vertices[c] - mesh.vertices[a]);
    if (Dot(n, outside) < 0) std::swap(b, c);
    mesh.faces.push_back({a, b, c});
}

// Rotation matrices (row-major) and their product with vectors.
struct M3 {
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};
inline V3 operator*(const M3& r, V3 v) {
    return {r.m[0] * v.x + r.m[1] * v.y + r.m[2] * v.z, r.m[3] * v.x + r.m[4] * v.y + r.m[5] * v.z,
            r.m[6] * v.x + r.m[7] * v.y + r.m[8] * v.z};
}
inline M3 operator*(const M3& a, const M3& b) {
    M3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i * 3 + j] = a.m[i * 3] * b.m[j] + a.m[i * 3 + 1] * b.m[3 + j] + a.m[i * 3 + 2] * b.m[6 + j];
    return r;
}
inline M3 RotX(double deg) {
    double c = Cos(deg * kPi / 180), s = Sin(deg * kPi / 180);
    return {{1, 0, 0, 0, c, -s, 0, s, c}};
}
inline M3 RotY(double deg) {
    double c = Cos(deg * kPi / 180), s = Sin(deg * kPi / 180);
    return {{c, 0, s, 0, 1, 0, -s, 0, c}};
}
inline M3 RotZ(double deg) {
    double c = Cos(deg * kPi / 180), s = Sin(deg * kPi / 180);
    return {{c, -s, 0, s, c, 0, 0, 0, 1}};
}

// "._3d" bytes: V, F, vertices as float32, faces as int32.
std::vector<uint8_t> EncodeMesh(const MeshData& mesh);

}  // namespace pack
