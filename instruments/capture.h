// Deterministic captures: the grid that sets each frame's demo time, which
// frames are written, PNG and raw-RGB output, and the progress bar.
#pragma once

#include "instruments/png_writers.h"
#include "shell/clock.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace instruments {

struct CaptureSettings {
    std::string directory;  // "-" for raw frames on standard output, "" for none
    int fps = 30;
    std::vector<float> atTimes;  // sorted; empty: every frame
    bool keepThumbnails = false;
    std::string progressLabel = "capture";  // what the progress bar says is under way
    std::string closingLabel = "capture";   // what the closing line says was made
};

// The thumbnails kept for the contact sheet, with their times.
struct CapturedMoment {
    float t;
    RgbImage image;
};

// A capture under way: everything it carries from frame to frame.
struct Capture {
    CaptureSettings settings;
    bool active = false;
    shell::CaptureGrid grid;  // the frame's demo time; grid.frame counts the steps done
    int64_t framesDrawn = 0;  // every frame, the --at ones included
    int64_t framesWritten = 0;  // to files or standard output, whole
    int64_t framesTotal = 0;
    size_t nextAt = 0;        // next --at time to write
    std::vector<CapturedMoment> moments;
    std::chrono::steady_clock::time_point startTime;
    std::chrono::steady_clock::time_point lastProgress;
    bool progressOnTerminal = false;  // the bar drawn in place on the terminal
    bool progressEnded = false;       // the bar's line was ended (before the report)
};

// A file name a capture writes in its directory: frame-NNNNNN.png or at-*.png.
bool IsCaptureFrameName(const std::string& name);

// Before a capture into directory: frames another capture left there
// (frame-NNNNNN.png, at-*.png) would mix with this one's, so such a
// directory is refused in one line, or with `overwrite` those files are
// removed first. True when the capture can go on.
bool ClearForCapture(const std::string& directory, bool overwrite);

// Starts a capture on its grid and makes its output; false when the
// directory cannot be made.
bool BeginCapture(Capture& capture, const CaptureSettings& settings);
// Before the frame is drawn: pins the next --at time when it falls before
// the next step of the grid. True when it did: that frame is drawn aside,
// not as a step along the timeline. The frame's time is then
// shell::GridFrameTime(capture.grid).
bool PrepareCaptureFrame(Capture& capture);
// What becomes of a frame the capture takes, settled when it is drawn: its
// picture is read back while the next frames are drawn, by when the
// capture has moved on.
struct CaptureTarget {
    bool keep = false;  // the picture is written or kept as a thumbnail
    float t = 0;
    std::string path;   // the PNG file it is written to ("" for none)
    bool last = false;  // the capture's last frame: the writers finish with it
};
// After the overlay, before the swap: what becomes of the frame at t, the
// --at time it stands for counted as taken.
CaptureTarget PlanCaptureFrame(Capture& capture, float t);
// The frame's picture (the window's picture area, the bars of a wide
// screen left out), written or kept as its target says. PNG files are
// written in the background; the last frame of the capture waits for
// them. Returns false when writing failed (reported in one line).
bool WriteCaptureFrame(Capture& capture, const CaptureTarget& target, RgbImage image);
// After the swap: the next frame. True once every --at time has been written.
bool FinishCaptureFrame(Capture& capture);
// Ends the progress bar's line on the terminal (drawn once more as it
// stands), so that what is printed next starts on a line of its own.
void EndCaptureProgress(Capture& capture);
// Waits for the frames still being written, ends the progress bar and says
// in one line how many frames were drawn and how many written where.
// False when a frame could not be written.
bool EndCapture(Capture& capture);

// Grid frames of a whole timeline run at fps (up to the first T > 2900).
int64_t TimelineFrameCount(int fps);

}  // namespace instruments
