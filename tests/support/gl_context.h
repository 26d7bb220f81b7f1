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

// RGBA of the pixel at window column x, row y counted from the top
// (row 0 is the top of the screen, as in normalised device y = 1).
std::array<uint8_t, 4> ReadPixel(int x, int y);

// Window pixel under a point given in normalised device coordinates.
int PixelX(float ndcX);
int PixelY(float ndcY);
// RGBA of the pixel under a point given in normalised device coordinates.
std::array<uint8_t, 4> PixelAt(float ndcX, float ndcY);

}  // namespace testsupport
