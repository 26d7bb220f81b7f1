// Placeholder: replaced by the scene.
#include "effects/lens_scene.h"
#include "shell/shared.h"
namespace effects {
void LoadLensScene() {}
void DrawLensScene(float) { ++shell::SceneFrameCounters.lens; }
}
