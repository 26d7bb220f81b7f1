#pragma once

namespace effects {

void LoadLensScene();
void DrawLensScene(float t);

}  // namespace effects
