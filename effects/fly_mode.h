// The interactive flight over the landscape, steered with the mouse.
#pragma once

namespace effects {

// steer and climb: the mouse on an 800 x 600 virtual screen; t: DemoTime / 80.
void DrawFlyMode(float steer, float climb, float t);

}  // namespace effects
