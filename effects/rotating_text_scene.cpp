// Placeholder: replaced by the scene.
#include "effects/rotating_text_scene.h"
#include "shell/shared.h"
namespace effects {
void LoadRotatingTextScene() {}
void DrawRotatingTextScene(float, float) { ++shell::SceneFrameCounters.rotatingText; }
}
