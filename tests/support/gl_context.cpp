#include "tests/support/gl_context.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace testsupport {

namespace {
SDL_Window* TestWindow = nullptr;
SDL_GLContext TestContext = nullptr;
}

void EnsureGlContext() {
    if (TestContext) {
        SDL_GL_MakeCurrent(TestWindow, TestContext);
        return;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    TestWindow = SDL_CreateWindow("quorvel-test", 0, 0, kTestWidth, kTestHeight,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(TestWindow, nullptr) << SDL_GetError();
    TestContext = SDL_GL_CreateContext(TestWindow);
    ASSERT_NE(TestContext, nullptr) << SDL_GetError();
    SDL_GL_MakeCurrent(TestWindow, TestContext);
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

// Leaks inside Mesa, LLVM and SDL's drivers are not ours to fix; every test
// binary that makes a GL context carries these suppressions with it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libGLX_mesa\nleak:libGL.so\nleak:libEGL\nleak:libgallium\nleak:swrast_dri\n"
           "leak:libLLVM\nleak:libSDL2\nleak:libglapi\nleak:libdrm\nleak:libX11\nleak:libfltk\n";
}
