// A picture in memory as the instruments and the platform's image services
// pass it around: 8-bit RGB, top row first, rows packed without padding.
#pragma once

#include <cstdint>
#include <vector>

namespace core {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // RGB, top row first
};

}  // namespace core
