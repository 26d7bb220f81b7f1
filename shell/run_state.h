// Everything a drawn frame leaves behind for the frames after it: the
// scenes' carried state, the frame counters, the random source, the mesh
// flag and the GL render state. The frame loop saves it once start-up is
// done, to start each --loop cycle from there, and around a frame drawn
// aside for an --at moment, so that the run goes on as if it had not been
// drawn.
#pragma once

#include "core/shared.h"
#include "effects/scene_state.h"
#include "effects/scene_table.h"

namespace shell {

struct RunState {
    effects::SceneState scenes;
    effects::FrameCounters counters{};
    core::RandomState random;
    bool keepCallerMatrices = false;
};

// The current state; its GL part goes onto the render-state stack.
RunState SaveRunState();
// Puts back a saved state, taking its GL part off the stack: saves and
// restores pair up like pushes and pops.
void RestoreRunState(const RunState& state);

}  // namespace shell
