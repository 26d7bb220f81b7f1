// Placeholder: replaced by the loading screen.
#include "display/loading_screen.h"
namespace display {
int32_t LoadProgressSteps = 0;
void InitRenderState() {}
void ShowLoadProgress() {}
void AdvanceLoadProgress() { ++LoadProgressSteps; ShowLoadProgress(); }
void LoadRawTextureNoProgress(const char*, TextureId&, int, int) {}
}
