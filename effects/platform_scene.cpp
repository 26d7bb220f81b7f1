// Placeholder: replaced by the scene.
#include "effects/platform_scene.h"
#include "shell/shared.h"
namespace effects {
void LoadPlatformScene() {}
void DrawPlatformScene(float) { ++shell::SceneFrameCounters.platform; }
}
