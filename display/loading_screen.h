// Default render state and the loading screen with its progress bar.
#pragma once

#include "core/shared.h"

#include <cstdint>

namespace display {

// Load steps done so far; every asset loader adds 1 right before each ShowLoadProgress.
extern int32_t LoadProgressSteps;
// The steps of the whole start-up load, set before it begins from the list
// of what it loads (effects/startup_loads.h): 100 percent.
extern int32_t LoadStepTotal;

// The loading screen's pictures: background 512 x 384, text strip 256 x 128, bar 512 x 64.
extern TextureId LoadingTexture;
extern TextureId LoadTextTexture;
extern TextureId LoadBarTexture;

// Loads the three loading-screen pictures and sets the default GL state.
void InitRenderState();
// Redraws the loading screen for LoadProgressSteps and presents it
// (does nothing without a GL context, so loaders also run in tests and fuzzers).
void ShowLoadProgress();
// LoadProgressSteps += 1, then ShowLoadProgress().
void AdvanceLoadProgress();
// Loads a width x height RGB picture without touching the progress counter.
void LoadRawTextureNoProgress(const char* name, TextureId& texture, int width, int height);

// The percentage done for a step count: steps * 100 / LoadStepTotal as a float.
float LoadPercent(int32_t steps);
// Draws the loading screen for a percentage without presenting it.
void DrawLoadingScreen(float percent);

}  // namespace display
