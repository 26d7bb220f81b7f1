/*
 * Builds one ordered list from two fixed loads and the scene table, then sums its steps for the
 * progress total and runs its loaders, so both follow the same rows.
 */
#include "effects/startup_loads.h"

#include "assets/raw_texture.h"
#include "display/loading_screen.h"
#include "display/window.h"
#include "effects/frame_strips.h"
#include "effects/overlays.h"
#include "effects/scene_table.h"

#include <string>

namespace effects {

namespace {

void LoadFrameOverlay() { assets::LoadRawTexture512x384("keret.raw", FrameOverlayTexture); }

// "0.raw" to "391.raw", one step each.
void LoadFramePictures() {
    // The same count is the step figure in StartupLoads, so pictures and progress stay matched.
    for (int i = 0; i < kAnimFrameCount; ++i) {
        const std::string name = std::to_string(i) + ".raw";
        assets::LoadRawTextureRgb(name.c_str(), AnimFrameTextures[static_cast<size_t>(i)], 32, 32);
    }
}

}  // namespace

std::vector<StartupLoad> StartupLoads() {
    std::vector<StartupLoad> loads{{"frame overlay", LoadFrameOverlay, 1, true},
                                   {"frame pictures", LoadFramePictures, kAnimFrameCount, false}};
    // The entry holds its name as a string_view, so the row's text must outlive the list.
    for (const SceneRow& scene : kScenes) loads.push_back({scene.name, scene.load, scene.loadSteps, scene.flyMode});
    return loads;
}

int32_t LoadStepTotal() {
    int32_t total = 0;
    for (const StartupLoad& load : StartupLoads()) total += load.steps;
    return total;
}

void LoadStartupAssets(bool flyMode) {
    display::LoadStepTotal = LoadStepTotal();
    for (const StartupLoad& load : StartupLoads()) {
        if (display::SignalPending()) return;  // the run is stopping: the rest would not be used
        // In fly mode the frame overlay still loads, while the frame pictures, marked false, are
        // skipped.
        if (!flyMode || load.flyMode) load.load();
    }
}

}  // namespace effects
