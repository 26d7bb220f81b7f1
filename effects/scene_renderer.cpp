// Placeholder: replaced by the scene-file renderer.
#include "effects/scene_renderer.h"
namespace effects {
bool ClearOnDraw = true;
Vec3 ModelAngles, BaseColour, LastSceneEye;
void SetBaseColour(float r, float g, float b) { BaseColour = {r, g, b}; }
void DrawSceneObject(const assets::SceneFile&, float, int32_t, float, float, float, float) {}
void DrawSceneReveal(const assets::SceneFile&, float) {}
double CubicBezier(double, double, double, double, double) { return 0; }
float ProximityFalloff(float, float, float) { return 0; }
Vec3 EvalScenePath(const std::vector<Vec3>&, float) { return {}; }
}
