// Placeholder: replaced by the scene.
#include "effects/tunnel_scene.h"
#include "shell/shared.h"
namespace effects {
void LoadTunnelScene() {}
void DrawTunnelScene(float) { ++shell::SceneFrameCounters.tunnel; }
}
