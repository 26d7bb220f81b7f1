#include "effects/scene_table.h"

#include "effects/android_scene.h"
#include "effects/city_data.h"
#include "effects/city_scene.h"
#include "effects/lens_scene.h"
#include "effects/overlays.h"
#include "effects/platform_scene.h"
#include "effects/rotating_text_scene.h"
#include "effects/star_scene.h"
#include "effects/tunnel_scene.h"

namespace effects {

FrameCounters SceneFrameCounters;

constinit const std::array<SceneRow, kSceneCount> kScenes{{
    // The closing picture is loaded right after the star scene's assets,
    // before the lens scene's.
    {"star", &FrameCounters::star, {1.438, true}, [] { LoadStarScene(); LoadClosingPicture(); }, false,
     [](float t, float) { DrawStarScene(t); }},
    {"lens", &FrameCounters::lens, {1.5361, false}, LoadLensScene, false,
     [](float t, float) { DrawLensScene(t); }},
    {"rotatingText", &FrameCounters::rotatingText, {2.7933, false}, LoadRotatingTextScene, false,
     DrawRotatingTextScene},
    {"tunnel", &FrameCounters::tunnel, {1.5197, false}, LoadTunnelScene, false,
     [](float t, float) { DrawTunnelScene(t); }},
    {"platform", &FrameCounters::platform, {1.5974, false}, LoadPlatformScene, false,
     [](float t, float) { DrawPlatformScene(t); }},
    {"android", &FrameCounters::android, {1.416, true}, LoadAndroidScene, false,
     [](float t, float) { DrawAndroidScene(t); }},
    // The landscape is loaded last, and for fly mode too.
    {"city", &FrameCounters::city, {1.107, true}, LoadCityData, true,
     [](float t, float) { DrawCityScene(t); }},
}};

std::array<int32_t, kSceneCount> CounterValues(const FrameCounters& counters) {
    std::array<int32_t, kSceneCount> values{};
    for (size_t i = 0; i < kSceneCount; ++i) values[i] = counters.*kScenes[i].counter;
    return values;
}

}  // namespace effects
