// Deterministic captures: which frames are written, reading them back from
// the window, PNG and raw-RGB output, and the progress bar.
#pragma once

#include "instruments/png_writers.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace instruments {

// A rectangle of the back buffer of the current GL context (x and y of its
// lower left corner, as OpenGL counts), top row first.
RgbImage ReadBackBuffer(int x, int y, int width, int height);

struct CaptureSettings {
    std::string directory;  // "-" for raw frames on standard output, "" for none
    int fps = 30;
    std::vector<float> atTimes;  // sorted; empty: every frame
    bool keepThumbnails = false;
};

// Sets up the fixed-step clock and the output; false when the directory
// cannot be made.
bool BeginCapture(const CaptureSettings& settings);
bool CaptureActive();
// Before reading the clock: pins the next --at time when it falls before
// the next step of the grid. True when it did: that frame is drawn aside,
// not as a step along the timeline.
bool PrepareCaptureFrame();
// After the overlay, before the swap: writes the window's picture area (the
// bars of a wide screen left out) if the frame is wanted. PNG files are
// written in the background; the last frame of the capture waits for them.
// Returns false when writing failed (reported in one line).
bool CaptureFrame(float t);
// After the swap: the next frame. True once every --at time has been written.
bool FinishCaptureFrame();
// The thumbnails kept for the contact sheet, with their times.
struct CapturedMoment {
    float t;
    RgbImage image;
};
const std::vector<CapturedMoment>& CapturedMoments();
// Waits for the frames still being written and ends the progress line.
// False when a frame could not be written.
bool EndCapture();

// Grid frames of a whole timeline run at fps (up to the first T > 2900).
int64_t TimelineFrameCount(int fps);

}  // namespace instruments
