// A real Mesa GL context without a display, for drawing tests.
#pragma once

#include <array>
#include <cstdint>

namespace testsupport {

inline constexpr int kTestWidth = 640;
inline constexpr int kTestHeight = 480;

// Creates, once per process, a hidden 640 x 480 window with a compatibility
// GL context on SDL's offscreen driver and makes it current. Later calls only
// make it current again. Fails the calling test when no context can be made.
void EnsureGlContext();

// On the test context: clears to black and leaves the state a frame of the
// main loop starts with (the frame overlay's): identity matrices, depth
// test off, alpha blending on, texturing on.
void BeginFrame();

// Ends SDL's video: the test context, every window and, with the last GL
// window, the GL driver and its threads (llvmpipe's rasterisers and its
// screen's thread pool), which deleting a context leaves running. Left
// running at exit, they are there when LeakSanitizer stops every thread to
// scan memory, and on a busy machine that scan has been seen to crash. Every
// library stays mapped, so the driver's own leaks are still named by their
// library for the suppressions. Runs by itself after the last test of a
// program that made the test context; tests that open windows of their own
// call it when they are done.
void EndVideo();

// RGBA of the pixel at window column x, row y counted from the top
// (row 0 is the top of the screen, as in normalised device y = 1).
std::array<uint8_t, 4> ReadPixel(int x, int y);

// Window pixel under a point given in normalised device coordinates.
int PixelX(float ndcX);
int PixelY(float ndcY);
// RGBA of the pixel under a point given in normalised device coordinates.
std::array<uint8_t, 4> PixelAt(float ndcX, float ndcY);

}  // namespace testsupport
