/*
 * Opens display windows on SDL's offscreen driver and checks the GL context, the depth buffer and
 * the response to input. Input is simulated: a test pushes events into SDL's queue and the next
 * PumpMessages takes them, with the outcome left in its return value, QuitRequested, MouseX and
 * MouseY. The fixture destroys the window after each of its tests; the fatal error and timer tests
 * do without it.
 */
#include "display/window.h"
#include "platform/timer.h"
#include "tests/support/gl_context.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class WindowTest : public testing::Test {
protected:
    // The driver has to be chosen before SDL's video starts, since SDL reads the variable then.
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        unsetenv("DISPLAY");
    }
    static void TearDownTestSuite() { testsupport::EndVideo(); }
    void TearDown() override { display::DestroyDisplayWindow(); }
};

void PushKey(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

TEST_F(WindowTest, OpensAContextWithTheViewportAndTearsDownTwice) {
    display::CreateDisplayWindow(320, 240, 32, false);
    ASSERT_TRUE(display::HasContext());
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 240);
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    // SDL treats the requested depth as a minimum, so a deeper buffer also passes.
    EXPECT_GE(depthBits, 24);
    EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "ombra!gearloft");

    display::DestroyDisplayWindow();
    EXPECT_FALSE(display::HasContext());
    display::DestroyDisplayWindow();  // nothing left to release
    EXPECT_FALSE(display::PumpMessages());  // the teardown posted the quit message
}

TEST_F(WindowTest, HighColourAsksForA16BitDepthBuffer) {
    display::CreateDisplayWindow(320, 240, 16, false);
    ASSERT_TRUE(display::HasContext());
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 16);
}

TEST_F(WindowTest, EscapeAndClosingEndTheRunMouseMotionIsKept) {
    display::CreateDisplayWindow(320, 240, 32, false);
    struct Case {
        const char* what;
        void (*push)();
        bool quits;
    };
    const Case cases[] = {
        {"another key", [] { PushKey(SDLK_a); }, false},
        {"mouse motion",
         [] {
             SDL_Event e{};
             e.type = SDL_MOUSEMOTION;
             e.motion.x = 123;
             e.motion.y = 45;
             SDL_PushEvent(&e);
         },
         false},
        {"escape", [] { PushKey(SDLK_ESCAPE); }, true},
        {"window closed",
         [] {
             SDL_Event e{};
             e.type = SDL_QUIT;
             SDL_PushEvent(&e);
         },
         true},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that the closed window cannot pass on the flag that escape
        // left set.
        display::QuitRequested = false;
        c.push();
        // A quit is taken by the same pump: it returns false at once.
        EXPECT_EQ(display::PumpMessages(), !c.quits) << c.what;
        EXPECT_EQ(display::QuitRequested, c.quits) << c.what;
    }
    // Still the position from the second case: the escape and quit events after it leave it alone.
    EXPECT_EQ(display::MouseX, 123u);
    EXPECT_EQ(display::MouseY, 45u);
    display::QuitRequested = false;
}

TEST(WindowDeathTest, FatalErrorPrintsTheTextAndExitsWith1) {
    // The threadsafe style runs the test binary afresh for the child instead of continuing from a
    // bare fork, which matters if earlier tests have started threads. The driver is set here
    // because this test has no fixture to do it.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_EXIT(display::ShowFatalError("Fail: CreateWindowEx()."), testing::ExitedWithCode(1),
                "^Fail: CreateWindowEx\\(\\)\\.\n$");
}

// The counter's step between two readings lies within the test's own clock
// read on either side of them, to a millisecond, however long a busy
// machine keeps the test from running.
TEST(WindowTimer, IsTheMillisecondCounter) {
    auto nowMs = [] { return 1000.0 * static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency()); };
    // The readings nest: a lies between outerStart and innerStart, b between innerEnd and
    // outerEnd, so b - a is at least the inner span and at most the outer. Whole milliseconds can
    // shift it by just under 1: 10.9 and 31.0 cut to 10 and 31 give 21 for a span of 20.1. The
    // unsigned subtraction stays right if the counter wraps between the two.
    const double outerStart = nowMs();
    const uint32_t a = platform::Milliseconds();
    const double innerStart = nowMs();
    SDL_Delay(20);
    const double innerEnd = nowMs();
    const uint32_t b = platform::Milliseconds();
    const double outerEnd = nowMs();
    EXPECT_GE(b - a, innerEnd - innerStart - 1);
    EXPECT_LE(b - a, outerEnd - outerStart + 1);
}

}  // namespace
