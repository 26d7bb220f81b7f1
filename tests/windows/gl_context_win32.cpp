// The drawing tests' GL context on Windows: a window that is never shown,
// made through the platform seam, with the same pixel read-back as on Linux.
#include "tests/support/gl_context.h"

#include "platform/window.h"

#include <windows.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

namespace testsupport {

namespace {
bool ContextMade = false;
}

void EnsureGlContext() {
    if (ContextMade) return;
    ASSERT_TRUE(platform::RegisterWindowClass(true)) << platform::LastWindowError();
    platform::WindowSpec spec;
    spec.width = kTestWidth;
    spec.height = kTestHeight;
    spec.fullScreen = true;  // no frame: the client area is the whole size
    ASSERT_TRUE(platform::CreateMainWindow(spec)) << platform::LastWindowError();
    ASSERT_EQ(platform::CreateRenderContext(32), platform::ContextResult::Ok) << platform::LastWindowError();
    ContextMade = true;
    glViewport(0, 0, kTestWidth, kTestHeight);
    glReadBuffer(GL_BACK);
}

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
