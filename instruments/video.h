// A video of the fixed-step run with its soundtrack (--video): the frames
// along the capture's grid are handed to a writer thread, which puts each
// into the video's frame (black bars around a picture of another shape)
// and encodes it with the sound up to its end while the next frames are
// drawn. The file is written beside its name and renamed into place once
// whole, so a stopped or failed run leaves an earlier video as it was.
#pragma once

#include "instruments/image.h"
#include "instruments/output_file.h"
#include "platform/video_encoder.h"
#include "shell/run_plan.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace instruments {

// Frames handed over and not yet encoded, at most: a slow encoder holds up
// the render thread instead of filling the memory.
inline constexpr size_t kVideoFramesHeld = 8;

// The picture read back and where it lies in the video's frame.
struct VideoFrameLayout {
    int width = 0;     // the frame's size
    int height = 0;
    int pictureX = 0;  // the picture's top left corner in the frame, rows from the top
    int pictureY = 0;
};

// The video under way: what the render thread and the writer thread share
// (behind `lock`), and what only the writer touches (the encoder).
struct Video {
    bool active = false;
    shell::VideoOutput output;
    VideoFrameLayout layout;
    PartFile file;
    platform::VideoEncoder* encoder = nullptr;  // the writer's while it runs
    std::thread writer;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<RgbImage> waiting;
    bool noMoreFrames = false;  // the run ended: encode what waits, then stop
    bool abandoned = false;     // the run was stopped: stop at once
    std::string error;          // the first failure, in the system's or the library's words
};

// Before the run: the container and codec are in this build, the
// soundtrack can be read and the file can be made. False after one line.
bool CheckVideo(const shell::VideoOutput& output, const std::string& soundtrackPath);

// Opens the file and the encoder for frames of `layout` at the output's
// rate and starts the writer; false after one line.
bool BeginVideo(Video& video, const shell::VideoOutput& output, const VideoFrameLayout& layout,
                const std::string& soundtrackPath);
// Hands the next frame's picture over; waits while kVideoFramesHeld are
// held. False once encoding has failed (reported by EndVideo).
bool QueueVideoFrame(Video& video, RgbImage picture);
// The end of the run: with `whole` every frame has been handed over, so
// the rest is encoded, the file finished and renamed into place; without,
// the run was stopped and nothing is kept. A failure or a stop is reported
// in one line. False when the video could not be written (a stop is no
// failure of the video's).
bool EndVideo(Video& video, bool whole);

}  // namespace instruments
