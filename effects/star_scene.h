// The opening scene: four spinning objects from "star.p3d" over a field of
// 10000 grey star points, a trail of sparks, the logo and a wide picture
// fading in and out, and a closing fade.
#pragma once

#include "effects/sparks.h"

namespace effects {

void LoadStarScene();
void DrawStarScene(float t);

namespace detail {
// Read-only views of the scene's state for tests.
const SparkList& StarSparkList();
int StarFieldSize();
}  // namespace detail

}  // namespace effects
