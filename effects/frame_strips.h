// Three thumbnails of the animated frame pictures around AnimFrameIndex.
#pragma once

#include "core/shared.h"

#include <array>
#include <cstdint>

namespace effects {

// The 392 numbered 32 x 32 frame pictures (0.raw .. 391.raw) and the frame
// number the main loop derives from the demo time every frame.
inline constexpr int kAnimFrameCount = 392;
extern std::array<TextureId, kAnimFrameCount> AnimFrameTextures;
extern int32_t AnimFrameIndex;

void DrawFrameCell(int32_t frame, float x, float y);
void DrawFrameStrip(float x, float y);
void DrawFrameColumn(float x, float y);

}  // namespace effects
