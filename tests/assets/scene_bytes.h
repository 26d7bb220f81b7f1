// Builds ".p3d" files byte by byte for the loader tests.
#pragma once

#include "assets/vec.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testsupport {

struct SceneBytes {
    std::vector<uint8_t> bytes;

    SceneBytes& Raw(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
        return *this;
    }
    SceneBytes& Int(int32_t v) { return Raw(&v, 4); }
    SceneBytes& Float(float v) { return Raw(&v, 4); }
    SceneBytes& Byte(uint8_t v) { return Raw(&v, 1); }
    // n points (x, y, z) all equal to p, or n floats.
    SceneBytes& Points(int n, Vec3 p) { for (int i = 0; i < n; ++i) Raw(&p, 12); return *this; }
    SceneBytes& Floats(int n, float v) { for (int i = 0; i < n; ++i) Float(v); return *this; }
    // A 26-byte texture record.
    SceneBytes& Texture(uint8_t length, std::string name, float blend, float u, float v) {
        name.resize(9, '\0');
        Byte(length).Raw(name.data(), 9).Float(blend).Int(12345).Float(u).Float(v);
        return *this;
    }
    SceneBytes& Camera(int n, float fov, Vec3 eye, Vec3 target) {
        return Float(fov).Points(n, eye).Points(n, target).Floats(n, 0.0f);
    }
    // A triangle object (3 vertices, 1 face) and its flags; paths follow
    // only when the test adds them.
    SceneBytes& Triangle(const Vec3 (&v)[3], Face face = {0, 1, 2}) {
        Int(3).Raw(v, 36);
        const float uv[6] = {0, 0, 1, 0, 0, 1};
        Raw(uv, 24).Int(1).Raw(&face, 12).Floats(9, 0.0f);
        return *this;
    }
};

}  // namespace testsupport
