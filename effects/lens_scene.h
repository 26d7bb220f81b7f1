// The lens scene: an environment-mapped mesh in front of a picture, four
// faint drifting copies casting lens flares that trail sparks, a translucent
// overlay and the frame strip, fading in from black.
#pragma once

#include "assets/vec.h"
#include "effects/sparks.h"

namespace effects {

void LoadLensScene();
void DrawLensScene(float t);

namespace detail {
// Screen position of the flare cast by copy i (1..4) at time t.
Vec2 LensFlarePosition(int copy, float t);
const SparkList& LensSparkList();
}  // namespace detail

}  // namespace effects
