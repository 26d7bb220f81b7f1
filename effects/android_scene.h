#pragma once

namespace effects {

void LoadAndroidScene();
void DrawAndroidScene(float t);

}  // namespace effects
