// Two families of eleven sine-plus-cosine wobbles used to move cameras,
// paths and layers.
#pragma once

#include <cstdint>

namespace effects {

float MotionCurveA(float t, int16_t curve, float amplitude);
float MotionCurveB(float t, int16_t curve, float amplitude);

}  // namespace effects
