// Drawing keyframed scene files: one object with a flat colour, or every
// object with the proximity reveal.
#pragma once

#include "assets/scene_file.h"
#include "assets/vec.h"
#include "effects/scene_state.h"

#include <vector>

namespace effects {

// The renderer's flags (Scenes.sceneFile) are set by the scenes that draw
// scene files and carried from frame to frame with the scenes' state.

void SetBaseColour(float r, float g, float b);
void DrawSceneObject(const assets::SceneFile& scene, float t, int32_t objectIndex,
                     float alpha, float r, float g, float b);
void DrawSceneReveal(const assets::SceneFile& scene, float t);

double CubicBezier(double u, double p0, double d0, double d1, double p1);
float ProximityFalloff(float x, float y, float z);
Vec3 EvalScenePath(const std::vector<Vec3>& path, float t);

}  // namespace effects
