// The rippling, environment-mapped cube in front of a background picture.
#pragma once

#include "assets/tri_mesh.h"

#include <array>
#include <cstdint>

namespace effects {

void LoadPlatformScene();
void DrawPlatformScene(float t);

// Height of the waves on one cube face (1..6) at inner grid cell (i, j),
// 0..23 each, at wave phase p; roughly 0..1.
float FaceBulge(int32_t face, int32_t i, int32_t j, float p);

namespace detail {

inline constexpr int kBulgeCells = 24;   // inner vertices per face row and column
// Bulge[face - 1][j][i] for all six faces at one phase.
using BulgeField = std::array<std::array<std::array<float, kBulgeCells>, kBulgeCells>, 6>;

// FaceBulge for every face and inner cell at phase p, bit for bit, but with
// the sines and cosines that do not depend on (i, j) taken once per call.
void ComputeBulgeField(float p, BulgeField& field);

// Read-only views for tests.
const assets::TriMesh& PlatformMesh();
bool PlatformCubeFits();

}  // namespace detail
}  // namespace effects
