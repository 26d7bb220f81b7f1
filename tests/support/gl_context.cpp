#include "tests/support/gl_context.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace testsupport {

namespace {
SDL_Window* TestWindow = nullptr;
SDL_GLContext TestContext = nullptr;

// Keeps every library loaded now mapped until the process ends, although
// SDL and Mesa close theirs: LeakSanitizer names a leak's library from the
// memory map at exit, and the suppressions of the driver's own leaks go by
// that name.
void KeepLoadedLibrariesMapped() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* list) {
            if (info->dlpi_name && info->dlpi_name[0]) static_cast<std::vector<std::string>*>(list)->push_back(info->dlpi_name);
            return 0;
        },
        &names);
    for (const std::string& name : names) dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

// Ends the test context after the last test has run.
class GlContextRelease : public testing::Environment {
public:
    void TearDown() override { EndVideo(); }
};

[[maybe_unused]] testing::Environment* const ReleaseAtEnd = testing::AddGlobalTestEnvironment(new GlContextRelease);
}

void EndVideo() {
    KeepLoadedLibrariesMapped();
    if (TestContext) {
        SDL_GL_MakeCurrent(TestWindow, nullptr);
        SDL_GL_DeleteContext(TestContext);
        SDL_DestroyWindow(TestWindow);
        TestContext = nullptr;
        TestWindow = nullptr;
    }
    while (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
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

void BeginFrame() {
    EnsureGlContext();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    for (GLenum mode : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(mode);
        glLoadIdentity();
    }
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
}

}  // namespace testsupport

// Leaks inside Mesa, LLVM and SDL's drivers are not ours to fix; every test
// binary that makes a GL context carries these suppressions with it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libGLX_mesa\nleak:libGL.so\nleak:libEGL\nleak:libgallium\nleak:swrast_dri\n"
           "leak:libLLVM\nleak:libSDL2\nleak:libglapi\nleak:libdrm\nleak:libX11\nleak:libfltk\n";
}
