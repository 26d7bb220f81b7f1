#pragma once

namespace effects {

void LoadRotatingTextScene();
void DrawRotatingTextScene(float t, float level);

}  // namespace effects
