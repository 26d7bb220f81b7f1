// PNG in and out of memory: the one place that knows the PNG library. A port
// puts its own version of png_codec_*.cpp beside this one.
#pragma once

#include "instruments/image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace instruments {

// An 8-bit RGB PNG of the image, tuned for speed (captures write thousands
// of frames); the same image always gives the same bytes. False with the
// library's reason in `error`.
bool EncodePngBytes(const RgbImage& image, std::vector<uint8_t>& out, std::string& error);

// Reads a PNG file of any colour type as 8-bit RGB; false when it cannot.
bool ReadPngFile(const std::string& path, RgbImage& picture);

}  // namespace instruments
