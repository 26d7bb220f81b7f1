// A PNG file of the tests' own making read back whole, through the
// platform's decoder, so the same test reads it on Linux and under Wine.
#pragma once

#include "core/rgb_image.h"
#include "platform/png_codec.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testsupport {

inline bool ReadPngPicture(const std::string& path, core::RgbImage& picture) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string error;
    return platform::DecodePngBytes(bytes, picture, error);
}

}  // namespace testsupport
