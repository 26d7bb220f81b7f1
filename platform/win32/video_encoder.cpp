// The Windows build writes no videos: it carries no FFmpeg, and the
// system's own encoders cannot be tested where the build is made (Wine).
// --video says so before anything is drawn.
#include "platform/video_encoder.h"

namespace platform {

struct VideoEncoder {};

bool VideosAvailable() { return false; }

std::string VideoFormatProblem(const std::string&, const std::string&) { return "videos are not in this build"; }

VideoEncoder* OpenVideoEncoder(const VideoFormat&, std::string& error) {
    error = "videos are not in this build";
    return nullptr;
}

bool EncodeVideoFrame(VideoEncoder*, const core::RgbImage&, std::string& error) {
    error = "videos are not in this build";
    return false;
}

bool FinishVideo(VideoEncoder*, std::string& error) {
    error = "videos are not in this build";
    return false;
}

void CloseVideoEncoder(VideoEncoder*) {}

}  // namespace platform
