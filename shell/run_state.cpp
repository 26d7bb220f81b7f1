/*
 * Copies the scenes' global state out and assigns it back, with the GL part held outside the
 * RunState, so restoring one value twice would unbalance the render-state stack.
 */
#include "shell/run_state.h"

#include "assets/tri_mesh.h"
#include "display/saved_render_state.h"
#include "effects/scene_table.h"

namespace shell {

RunState SaveRunState() {
    display::SaveRenderState();
    return RunState{effects::Scenes, effects::SceneFrameCounters, core::SaveRandom(), assets::KeepCallerMatrices};
}

void RestoreRunState(const RunState& state) {
    effects::Scenes = state.scenes;
    effects::SceneFrameCounters = state.counters;
    core::RestoreRandom(state.random);
    assets::KeepCallerMatrices = state.keepCallerMatrices;
    display::RestoreRenderState();
}

}  // namespace shell
