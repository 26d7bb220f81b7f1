#pragma once

namespace effects {

void DrawFlyMode(float steer, float climb, float t);

}  // namespace effects
