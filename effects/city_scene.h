// The low flight over the landscape with the closing credits; the view is
// shared with fly mode.
#pragma once

#include <optional>

namespace effects {

extern float CityCameraX;
extern float CityRoll;

float CityLightFalloff(float x1, float y1, float x2, float y2);
void DrawCityView(float forwardY, float roll, float driftDivisor, std::optional<float> heightFloor);
void DrawCityScene(float t);

}  // namespace effects
