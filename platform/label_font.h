// Labels drawn into a picture with the system's font library (FreeType on
// Linux, GDI on Windows), for the contact sheet.
#pragma once

#include "core/rgb_image.h"

#include <string>

namespace platform {

// White text, 12 pixels high, its baseline at `baseline`, lightening what
// is under it; without the font (one line on standard error, once) the
// label is left out.
void DrawLabel(core::RgbImage& picture, const std::string& text, int left, int baseline);

}  // namespace platform
