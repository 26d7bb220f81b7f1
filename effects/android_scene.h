// The morphing, environment-mapped android inside a revealed keyframed scene.
#pragma once

#include "assets/tri_mesh.h"

#include <array>

namespace effects {

void LoadAndroidScene();
void DrawAndroidScene(float t);

namespace detail {

inline constexpr int kAndroidShapeCount = 8;

// Sets the figure's vertices to the morph between the shapes at time t:
// one unit of t per shape, looping after the eighth.
void MorphAndroid(float t);

// The three cross-hair pairs (y of the horizontal line, x of the vertical one).
struct CrossHair {
    float y, x;
};
std::array<CrossHair, 3> CrossHairPositions(float t);

// Read-only views for tests.
const assets::TriMesh& AndroidFigure();
// Which loaded shape stands in for shape k in the morph (k itself when it
// fits the figure), or -1 when no shape fits.
int AndroidShapeSource(int k);

}  // namespace detail
}  // namespace effects
