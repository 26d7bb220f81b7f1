#include "bench/scenes/scene_table.h"

#include "effects/android_scene.h"
#include "effects/city_scene.h"
#include "effects/fly_mode.h"
#include "effects/lens_scene.h"
#include "effects/platform_scene.h"
#include "effects/rotating_text_scene.h"
#include "effects/star_scene.h"
#include "effects/tunnel_scene.h"

namespace bench {

namespace {

// Fly mode with the mouse resting in the middle of the 800 x 600 virtual screen.
constexpr float kFlySteer = 400;
constexpr float kFlyClimb = 300;

void DrawStar(float T) { effects::DrawStarScene(static_cast<float>(T / 16.0)); }
void DrawLens(float T) { effects::DrawLensScene(static_cast<float>(4 * (T - 436.0))); }
void DrawRotatingText(float T) {
    effects::DrawRotatingTextScene(static_cast<float>(T - 625.0), static_cast<float>((T - 625.0) / 15));
}
void DrawTunnel(float T) { effects::DrawTunnelScene(static_cast<float>(T - 600.0)); }
void DrawAndroid(float T) { effects::DrawAndroidScene(static_cast<float>((T - 1035.0) / 16)); }
void DrawPlatform(float T) { effects::DrawPlatformScene(static_cast<float>(1.6 * (T - 1675.0))); }
void DrawCity(float T) { effects::DrawCityScene(static_cast<float>((T - 2100.0) / 40)); }
void DrawFly(float T) { effects::DrawFlyMode(kFlySteer, kFlyClimb, static_cast<float>(T / 80.0)); }

}  // namespace

const std::vector<BenchScene>& BenchScenes() {
    static const std::vector<BenchScene> scenes = {
        {"star", 0, 436, false, effects::LoadStarScene, DrawStar},
        {"lens", 436, 640, false, effects::LoadLensScene, DrawLens},
        {"rotatingText", 625, 840, false, effects::LoadRotatingTextScene, DrawRotatingText},
        {"tunnel", 840, 1035, false, effects::LoadTunnelScene, DrawTunnel},
        {"android", 1035, 1675, false, effects::LoadAndroidScene, DrawAndroid},
        {"platform", 1675, 2050, false, effects::LoadPlatformScene, DrawPlatform},
        {"city", 2050, 2700, true, nullptr, DrawCity},
        {"fly", 0, 2900, true, nullptr, DrawFly},
    };
    return scenes;
}

}  // namespace bench
