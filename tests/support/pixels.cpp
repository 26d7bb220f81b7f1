// Reading back the test context's pixels, the same on every platform.
#include "tests/support/gl_context.h"

#include <GL/gl.h>

#include <cmath>

namespace testsupport {

std::array<uint8_t, 4> ReadPixel(int x, int y) {
    std::array<uint8_t, 4> rgba{};
    glFinish();
    glReadPixels(x, kTestHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

int PixelX(float ndcX) { return static_cast<int>(std::floor((ndcX + 1.0f) * 0.5f * kTestWidth)); }
int PixelY(float ndcY) { return static_cast<int>(std::floor((1.0f - ndcY) * 0.5f * kTestHeight)); }

std::array<uint8_t, 4> PixelAt(float ndcX, float ndcY) { return ReadPixel(PixelX(ndcX), PixelY(ndcY)); }

}  // namespace testsupport
