// Deterministic captures: which frames are written, reading them back from
// the window, PNG and raw-RGB output, and the progress bar.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace shell {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // RGB, top row first
};

// The back buffer of the current GL context, top row first.
RgbImage ReadBackBuffer(int width, int height);

// Writes an 8-bit RGB PNG; a failure is reported on standard error.
bool WritePng(const std::string& path, const RgbImage& image);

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
// After the overlay, before the swap: writes the frame if it is wanted.
// Returns false when writing failed.
bool CaptureFrame(float t, int width, int height);
// After the swap: the next frame. True once every --at time has been written.
bool FinishCaptureFrame();
// The thumbnails kept for the contact sheet, with their times.
struct CapturedMoment {
    float t;
    RgbImage image;
};
const std::vector<CapturedMoment>& CapturedMoments();
// Ends the progress line.
void EndCapture();

// Grid frames of a whole timeline run at fps (up to the first T > 2900).
int64_t TimelineFrameCount(int fps);

}  // namespace shell
