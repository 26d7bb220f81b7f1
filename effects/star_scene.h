#pragma once

namespace effects {

void LoadStarScene();
void DrawStarScene(float t);

}  // namespace effects
