// Three thumbnails of the animated frame pictures around AnimFrameIndex.
#pragma once

#include <cstdint>

namespace effects {

void DrawFrameCell(int32_t frame, float x, float y);
void DrawFrameStrip(float x, float y);
void DrawFrameColumn(float x, float y);

}  // namespace effects
