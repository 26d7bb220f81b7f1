#include "instruments/back_buffer.h"

#include "display/window.h"

#include <GL/gl.h>

#include <cstring>
#include <vector>

namespace instruments {

RgbImage ReadBackBuffer(int x, int y, int width, int height) {
    RgbImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
    std::vector<uint8_t> upsideDown(image.pixels.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, width, height, GL_RGB, GL_UNSIGNED_BYTE, upsideDown.data());
    const size_t row = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        std::memcpy(&image.pixels[static_cast<size_t>(y) * row], &upsideDown[static_cast<size_t>(height - 1 - y) * row], row);
    return image;
}

RgbImage ReadPictureArea() {
    const display::PictureRect area = display::PictureArea();
    return ReadBackBuffer(area.x, area.y, area.width, area.height);
}

}  // namespace instruments
