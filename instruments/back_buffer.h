// Reading the picture back from the window: what a capture writes and what
// validation compares is read from the back buffer before the swap.
//
// A capture reads each frame while the next one is drawn: the read goes into
// a pixel buffer object where the driver has them, and the pixels are taken
// out one frame later. A driver that fills the buffer on its own time (the
// GPU's) lets drawing and rasterising go on side by side; llvmpipe (Mesa
// 22) fills it at once, waiting for the frame's rasteriser as a plain read
// does. Without pixel buffer objects the read is the plain one, at once.
#pragma once

#include "instruments/image.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace instruments {

// A rectangle of the back buffer of the current GL context (x and y of its
// lower left corner, as OpenGL counts), top row first.
RgbImage ReadBackBuffer(int x, int y, int width, int height);
// The window's picture area (the bars of a wide screen or a video's frame
// left out), read back as above.
RgbImage ReadPictureArea();

// Reads of the back buffer under way, oldest first: at most two, each in a
// pixel buffer object of its own (or, without them, already read into
// `rows`). Made on the first read, released with the context's last frame.
struct BackBufferReads {
    static constexpr size_t kInFlight = 2;
    struct Read {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rows;  // bottom row first: the plain read's pixels
    };
    bool probed = false;    // the driver was asked whether it has pixel buffer objects
    bool buffered = false;  // it has: reads go into them
    // Slot by slot: the pixel buffer object, the storage it has, the read.
    std::array<unsigned, kInFlight> buffers{};
    std::array<size_t, kInFlight> bufferBytes{};
    std::array<Read, kInFlight> reads;
    size_t first = 0;  // the oldest read under way
    size_t count = 0;  // reads under way
};

// Starts reading a rectangle of the frame just drawn, as ReadBackBuffer.
// Only with fewer than kInFlight reads under way.
void StartBackBufferRead(BackBufferReads& reads, int x, int y, int width, int height);
// The oldest read under way, finished: its picture, top row first. Only
// with a read under way; an empty picture when the driver could not hand
// the pixels over.
RgbImage FinishBackBufferRead(BackBufferReads& reads);
// Forgets the reads under way and deletes the pixel buffer objects; while
// the context is still there.
void ReleaseBackBufferReads(BackBufferReads& reads);

}  // namespace instruments
