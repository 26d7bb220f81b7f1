// A video file with its sound: frames encoded one after another at a fixed
// rate, the sound track's samples beside them, muxed into one container
// (FFmpeg's libraries on Linux; the Windows build has none and writes no
// videos). Timestamps come from the frame number and the sample count
// alone: frame k is shown at k / fps seconds, sample n at n / rate.
#pragma once

#include "core/rgb_image.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct VideoEncoder;

// What each container holds, by the file name's ending: its video codecs
// (the default first, "" where there is no second) and its sound.
struct VideoContainer {
    std::string_view ending;
    std::string_view codecs[2];
    std::string_view audioName;
};
inline constexpr VideoContainer kVideoContainers[] = {
    {"mp4", {"h264", ""}, "AAC"},
    {"mkv", {"h264", "ffv1"}, "FLAC"},
    {"webm", {"vp9", ""}, "Opus"},
};
// The container of a file name's ending (without the dot); nullptr for none.
inline const VideoContainer* FindVideoContainer(std::string_view ending) {
    for (const VideoContainer& container : kVideoContainers)
        if (container.ending == ending) return &container;
    return nullptr;
}

struct VideoFormat {
    std::string path;       // where the container is written (any name: the format is given)
    std::string container;  // "mp4", "mkv" or "webm"
    std::string codec;      // "h264", "ffv1" or "vp9"
    int width = 0;          // every frame's size; even for the codecs that halve the colour planes
    int height = 0;
    int fps = 60;
    int crf = 18;               // H.264 and VP9 quality (lower is better); FFV1 is lossless
    std::string soundtrackPath;  // the MP3 whose samples fill the audio track from its first one
};

// True when this build writes videos at all.
bool VideosAvailable();
// "" when this build can write the container with the codec (and its
// audio codec); otherwise what it can write, in words for one line.
std::string VideoFormatProblem(const std::string& container, const std::string& codec);

// Opens the soundtrack and the container and writes its header; nullptr
// with the reason in `error` (the system's or the library's words).
VideoEncoder* OpenVideoEncoder(const VideoFormat& format, std::string& error);
// Encodes the next frame (width x height RGB) and the sound up to its end;
// false with the reason once writing failed.
bool EncodeVideoFrame(VideoEncoder* encoder, const core::RgbImage& frame, std::string& error);
// The sound up to the end of the last frame, the encoders' last packets and
// the container's trailer; false with the reason.
bool FinishVideo(VideoEncoder* encoder, std::string& error);
// Releases everything (the file is closed, not removed). nullptr is allowed.
void CloseVideoEncoder(VideoEncoder* encoder);

}  // namespace platform
