// Small asset files written by the tests into the current scratch directory.
#pragma once

#include "assets/vec.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace scenetest {

// A "._3d" mesh: vertex count, face count, vertices, faces.
void WriteMesh(const std::string& name, const std::vector<Vec3>& vertices, const std::vector<Face>& faces);

// A ".raw" picture of one colour (3 or 4 bytes per pixel).
void WriteSolidPicture(const std::string& name, int width, int height, std::array<uint8_t, 4> rgba,
                       int bytesPerPixel);

// A ".p3d" scene with no textures and no objects whose one camera stays at
// `eye` looking along +y, with four-point paths.
void WriteEmptyScene(const std::string& name, Vec3 eye);

// The six-face 26 x 26 cube the platform scene ripples (4056 vertices).
void WriteCube(const std::string& name);

// Whether a pixel channel lies within `tolerance` of an expected value.
bool Near(uint8_t value, int expected, int tolerance = 3);

}  // namespace scenetest
