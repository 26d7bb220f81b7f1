// The contact sheet's labels: text drawn into a picture with the font
// library, the one place that knows it. A port puts its own version of
// label_font_*.cpp beside this one.
#pragma once

#include "instruments/image.h"

#include <string>

namespace instruments {

// White text, 12 pixels high, its baseline at `baseline`, lightening what
// is under it; without the font (one line on standard error, once) the
// label is left out.
void DrawLabel(RgbImage& picture, const std::string& text, int left, int baseline);

}  // namespace instruments
