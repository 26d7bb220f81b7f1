// A picture in memory as the instruments pass it around: 8-bit RGB, top row
// first, rows packed without padding.
#pragma once

#include <cstdint>
#include <vector>

namespace instruments {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // RGB, top row first
};

}  // namespace instruments
