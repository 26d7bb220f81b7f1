// Small asset files written by the tests into the current scratch directory
// (pictures come from tests/support/test_picture.h), and a frame start.
#pragma once

#include "assets/vec.h"
#include "tests/support/gl_context.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace scenetest {

// A "._3d" mesh: vertex count, face count, vertices, faces.
void WriteMesh(const std::string& name, const std::vector<Vec3>& vertices, const std::vector<Face>& faces);

// A ".p3d" scene with no textures and no objects whose one camera stays at
// `eye` looking along +y, with four-point paths.
void WriteEmptyScene(const std::string& name, Vec3 eye);

// The six-face 26 x 26 cube the platform scene ripples (4056 vertices).
void WriteCube(const std::string& name);

using testsupport::BeginFrame;

}  // namespace scenetest
