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

FrameCounters SceneFrameCounters{};

constexpr std::array<SceneRow, kSceneCount> kScenes{{
    // The closing picture is loaded right after the star scene's assets,
    // before the lens scene's: one more step.
    {kStar, "star", {1.438, true}, [] { LoadStarScene(); LoadClosingPicture(); }, 11 + 1, false,
     [](float t, float) { DrawStarScene(t); }},
    {kLens, "lens", {1.5361, false}, LoadLensScene, 23, false,
     [](float t, float) { DrawLensScene(t); }},
    {kRotatingText, "rotatingText", {2.7933, false}, LoadRotatingTextScene, 2, false,
     DrawRotatingTextScene},
    {kTunnel, "tunnel", {1.5197, false}, LoadTunnelScene, 4, false,
     [](float t, float) { DrawTunnelScene(t); }},
    {kPlatform, "platform", {1.5974, false}, LoadPlatformScene, 60, false,
     [](float t, float) { DrawPlatformScene(t); }},
    {kAndroid, "android", {1.416, true}, LoadAndroidScene, 48, false,
     [](float t, float) { DrawAndroidScene(t); }},
    // The landscape is loaded last, and for fly mode too.
    {kCity, "city", {1.107, true}, LoadCityData, 17, true,
     [](float t, float) { DrawCityScene(t); }},
}};

namespace {

// Row i is scene i, with a name. (Whether a row has its loader and renderer
// cannot be asked at compile time in a sanitizer build, where a lambda's
// function pointer is no constant; the scene frame tests call every one.)
constexpr bool EveryRowInItsPlace() {
    for (size_t i = 0; i < kSceneCount; ++i)
        if (kScenes[i].scene != i || kScenes[i].name.empty()) return false;
    return true;
}
static_assert(EveryRowInItsPlace(), "kScenes must hold one whole row per scene, in SceneIndex order");

}  // namespace

}  // namespace effects
