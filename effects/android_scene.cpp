// Placeholder: replaced by the scene.
#include "effects/android_scene.h"
#include "shell/shared.h"
namespace effects {
void LoadAndroidScene() {}
void DrawAndroidScene(float) { ++shell::SceneFrameCounters.android; }
}
