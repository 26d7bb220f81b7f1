// PNG in and out of memory: the one place that knows the PNG library
// (libpng on Linux, the Windows Imaging Component on Windows).
#pragma once

#include "core/rgb_image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// An 8-bit RGB PNG of the image, tuned for speed (captures write thousands
// of frames); the same image always gives the same bytes. False with the
// library's reason in `error`.
bool EncodePngBytes(const core::RgbImage& image, std::vector<uint8_t>& out, std::string& error);

// Decodes a PNG of any colour type to 8-bit RGB; false with the library's
// reason in `error`. Its size is what the header says, so a caller that
// cannot take any size reads that first (instruments/png_header.h).
bool DecodePngBytes(const std::vector<uint8_t>& png, core::RgbImage& picture, std::string& error);

}  // namespace platform
