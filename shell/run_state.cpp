#include "shell/run_state.h"

#include "assets/tri_mesh.h"
#include "display/saved_render_state.h"

namespace shell {

RunState SaveRunState() {
    display::SaveRenderState();
    return RunState{effects::Scenes, core::SceneFrameCounters, core::SaveRandom(), assets::KeepCallerMatrices};
}

void RestoreRunState(const RunState& state) {
    effects::Scenes = state.scenes;
    core::SceneFrameCounters = state.counters;
    core::RestoreRandom(state.random);
    assets::KeepCallerMatrices = state.keepCallerMatrices;
    display::RestoreRenderState();
}

}  // namespace shell
