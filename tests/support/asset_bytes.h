// Builds the binary asset files byte by byte, as the loaders read them:
// "._3d" meshes and ".p3d" scene files, little-endian 32-bit fields.
#pragma once

#include "assets/vec.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testsupport {

struct AssetBytes {
    std::vector<uint8_t> bytes;

    AssetBytes& Raw(const void* data, size_t size) {
        const size_t at = bytes.size();
        bytes.resize(at + size);
        std::memcpy(bytes.data() + at, data, size);
        return *this;
    }
    AssetBytes& Int(int32_t v) { return Raw(&v, 4); }
    AssetBytes& Float(float v) { return Raw(&v, 4); }
    AssetBytes& Byte(uint8_t v) { return Raw(&v, 1); }
    // n points (x, y, z) all equal to p, or n floats.
    AssetBytes& Points(int n, Vec3 p) { for (int i = 0; i < n; ++i) Raw(&p, 12); return *this; }
    AssetBytes& Floats(int n, float v) { for (int i = 0; i < n; ++i) Float(v); return *this; }
    // A "._3d" mesh: vertex count, face count, vertices, faces.
    AssetBytes& Mesh(const std::vector<Vec3>& vertices, const std::vector<Face>& faces) {
        Int(static_cast<int32_t>(vertices.size())).Int(static_cast<int32_t>(faces.size()));
        for (const Vec3& v : vertices) Points(1, v);
        for (const Face& f : faces) Raw(&f, 12);
        return *this;
    }
    // A 26-byte texture record; the id field is the loader's to overwrite.
    AssetBytes& Texture(uint8_t length, std::string name, float blend, float u, float v, int32_t id = 12345) {
        name.resize(9, '\0');
        Byte(length).Raw(name.data(), 9).Float(blend).Int(id).Float(u).Float(v);
        return *this;
    }
    AssetBytes& Camera(int n, float fov, Vec3 eye, Vec3 target) {
        return Float(fov).Points(n, eye).Points(n, target).Floats(n, 0.0f);
    }
    // A triangle object (3 vertices, 1 face) and its flags; paths follow
    // only when the test adds them.
    AssetBytes& Triangle(const Vec3 (&v)[3], Face face = {0, 1, 2}) {
        Int(3).Raw(v, 36);
        const float uv[6] = {0, 0, 1, 0, 0, 1};
        Raw(uv, 24).Int(1).Raw(&face, 12).Floats(9, 0.0f);
        return *this;
    }
};

}  // namespace testsupport
