// Placeholder: replaced by the city scene.
#include "effects/city_scene.h"
#include "shell/shared.h"
namespace effects {
float CityCameraX = 0, CityRoll = 0;
float CityLightFalloff(float, float, float, float) { return 0; }
void DrawCityView(float, float, float, std::optional<float>) {}
void DrawCityScene(float) { ++shell::SceneFrameCounters.city; }
}
