// Placeholder: replaced by the frame strips.
#include "effects/frame_strips.h"
namespace effects {
void DrawFrameCell(int32_t, float, float) {}
void DrawFrameStrip(float, float) {}
void DrawFrameColumn(float, float) {}
}
