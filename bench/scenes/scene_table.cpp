/*
 * Pairs each row of the effects scene table with the timeline window of the same index and appends
 * fly mode; the list is built on the first request and shared by later callers.
 */
#include "bench/scenes/scene_table.h"

#include "effects/city_data.h"
#include "effects/fly_mode.h"
#include "effects/scene_table.h"
#include "shell/timeline.h"

#include <algorithm>

namespace bench {

namespace {

// Fly mode with the mouse resting in the middle of the 800 x 600 virtual screen.
constexpr float kFlySteer = 400;
constexpr float kFlyClimb = 300;

// Demo time is divided by 80, so the window's end at 2900 becomes 36.25.
void DrawFly(float T) { effects::DrawFlyMode(kFlySteer, kFlyClimb, static_cast<float>(T / 80.0)); }

std::vector<BenchScene> MakeScenes() {
    std::vector<BenchScene> scenes;
    for (size_t i = 0; i < effects::kSceneCount; ++i) {
        const shell::SceneWindow& window = shell::kSceneWindows[i];
        // A window opening before time 0 is cut to start there. The lambda copies i, because it
        // runs long after the loop has ended.
        scenes.push_back({std::string(effects::kScenes[i].name), std::max(0.0f, window.lo), window.hi,
                          effects::kScenes[i].load, [i](float T) { shell::DrawSceneAt(i, T); }});
    }
    scenes.push_back({"fly", 0, 2900, effects::LoadCityData, DrawFly});
    return scenes;
}

}  // namespace

const std::vector<BenchScene>& BenchScenes() {
    static const std::vector<BenchScene> scenes = MakeScenes();
    return scenes;
}

}  // namespace bench
