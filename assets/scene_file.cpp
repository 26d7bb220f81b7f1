// Placeholder: replaced by the scene-file loader.
#include "assets/scene_file.h"
namespace assets {
bool LoadSceneFile(SceneFile&, const char*) { return false; }
void LoadRawTextureSet(SceneFile&) {}
}
