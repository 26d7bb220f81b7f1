// Reading the picture back from the window: what a capture writes and what
// validation compares is read from the back buffer before the swap.
#pragma once

#include "instruments/image.h"

namespace instruments {

// A rectangle of the back buffer of the current GL context (x and y of its
// lower left corner, as OpenGL counts), top row first.
RgbImage ReadBackBuffer(int x, int y, int width, int height);
// The window's picture area (the bars of a wide screen or a video's frame
// left out), read back as above.
RgbImage ReadPictureArea();

}  // namespace instruments
