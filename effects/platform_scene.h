#pragma once

namespace effects {

void LoadPlatformScene();
void DrawPlatformScene(float t);

}  // namespace effects
