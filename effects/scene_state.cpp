#include "effects/scene_state.h"

namespace effects {

SceneState Scenes;

}  // namespace effects
