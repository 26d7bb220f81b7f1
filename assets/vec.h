#pragma once

#include <cstdint>

struct Vec2 {
    float x = 0.0f, y = 0.0f;
};

struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// Three vertex indices, 0-based.
struct Face {
    int32_t i0 = 0, i1 = 0, i2 = 0;
};
