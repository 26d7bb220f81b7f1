// Placeholder: replaced by the scene.
#include "effects/star_scene.h"
#include "shell/shared.h"
namespace effects {
void LoadStarScene() {}
void DrawStarScene(float) { ++shell::SceneFrameCounters.star; }
}
