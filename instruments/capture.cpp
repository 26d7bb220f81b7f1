#include "instruments/capture.h"

#include "display/window.h"
#include "shell/clock.h"
#include "shell/timeline.h"

#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

namespace instruments {

using shell::kTimelineEnd;
using shell::FixedStepTimeOfFrame;
using shell::UseFixedStep;
using shell::AdvanceFixedStep;
using shell::PinFixedStepTime;

namespace {

CaptureSettings Settings;
bool Active = false;
int64_t GridFrame = 0;      // index of the next grid frame: the steps done
int64_t FramesDrawn = 0;    // every frame, the --at ones included
int64_t FramesTotal = 0;
size_t NextAt = 0;          // next --at time to write
bool PinnedThisFrame = false;
std::vector<CapturedMoment> Moments;
std::chrono::steady_clock::time_point StartTime;
std::chrono::steady_clock::time_point LastProgress;
bool ProgressOnTerminal = false;  // else one line at the end, for logs

bool WantsEveryFrame() { return Settings.atTimes.empty(); }

// The bar redraws itself in place on a terminal; in a log file or a pipe it
// would be thousands of carriage-return updates, so there it stays silent
// until EndCapture.
void ShowProgress(bool force) {
    if (!ProgressOnTerminal) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - LastProgress < std::chrono::milliseconds(250)) return;
    LastProgress = now;
    const double elapsed = std::chrono::duration<double>(now - StartTime).count();
    const double fraction = FramesTotal > 0 ? std::min(1.0, static_cast<double>(GridFrame) / FramesTotal) : 1.0;
    const double left = fraction > 0 ? elapsed / fraction - elapsed : 0;
    constexpr int kBarWidth = 30;
    const int filled = static_cast<int>(fraction * kBarWidth);
    std::fprintf(stderr, "\rcapture [%.*s%*s] %lld/%lld frames, %.0f s left ", filled,
                 "##############################", kBarWidth - filled, "", static_cast<long long>(GridFrame),
                 static_cast<long long>(FramesTotal), left);
    std::fflush(stderr);
}

// True for the last frame the capture writes: the grid frame before the end
// of the timeline, or the last --at time.
bool LastFrameOfCapture() {
    if (WantsEveryFrame()) return !PinnedThisFrame && FixedStepTimeOfFrame(GridFrame + 1) > kTimelineEnd;
    return NextAt >= Settings.atTimes.size();
}

std::string FramePath(float t) {
    char name[64];
    if (WantsEveryFrame())
        std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(GridFrame));
    else
        std::snprintf(name, sizeof name, "at-%08.3f.png", static_cast<double>(t));
    return (std::filesystem::path(Settings.directory) / name).string();
}

bool WriteRawFrame(const RgbImage& image) {
    const size_t bytes = image.pixels.size();
    if (std::fwrite(image.pixels.data(), 1, bytes, stdout) != bytes || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "\nquorvel: capture: standard output: %s\n", std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace

RgbImage ReadBackBuffer(int x, int y, int width, int height) {
    RgbImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
    std::vector<uint8_t> upsideDown(image.pixels.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, width, height, GL_RGB, GL_UNSIGNED_BYTE, upsideDown.data());
    const size_t row = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        std::memcpy(&image.pixels[static_cast<size_t>(y) * row], &upsideDown[static_cast<size_t>(height - 1 - y) * row], row);
    return image;
}

namespace {

// Grid frames whose time is at most `last`.
int64_t GridFramesUpTo(double last, int fps) {
    int64_t k = 0;
    UseFixedStep(fps);
    while (FixedStepTimeOfFrame(k) <= last) ++k;
    return k;
}

}  // namespace

int64_t TimelineFrameCount(int fps) {
    return GridFramesUpTo(kTimelineEnd, fps) + 1;  // the frame past the end prints the report
}

bool BeginCapture(const CaptureSettings& settings) {
    Settings = settings;
    std::sort(Settings.atTimes.begin(), Settings.atTimes.end());
    Settings.atTimes.erase(std::unique(Settings.atTimes.begin(), Settings.atTimes.end()), Settings.atTimes.end());
    if (!Settings.directory.empty() && Settings.directory != "-") {
        std::error_code ec;
        std::filesystem::create_directories(Settings.directory, ec);
        if (ec || !std::filesystem::is_directory(Settings.directory)) {
            std::fprintf(stderr, "quorvel: capture: %s: cannot make the directory\n", Settings.directory.c_str());
            return false;
        }
        StartPngWriters();
    }
    FramesTotal = TimelineFrameCount(settings.fps);
    if (!Settings.atTimes.empty())  // the run ends with the last requested time
        FramesTotal = std::min(FramesTotal, GridFramesUpTo(Settings.atTimes.back(), settings.fps));
    UseFixedStep(settings.fps);
    GridFrame = 0;
    FramesDrawn = 0;
    NextAt = 0;
    Moments.clear();
    Active = true;
    ProgressOnTerminal = isatty(STDERR_FILENO) == 1;
    StartTime = LastProgress = std::chrono::steady_clock::now();
    return true;
}

bool CaptureActive() { return Active; }

bool PrepareCaptureFrame() {
    PinnedThisFrame = false;
    if (NextAt >= Settings.atTimes.size()) return false;
    const float wanted = Settings.atTimes[NextAt];
    if (wanted < FixedStepTimeOfFrame(GridFrame)) {
        PinFixedStepTime(wanted);
        PinnedThisFrame = true;
    }
    return PinnedThisFrame;
}

bool CaptureFrame(float t) {
    bool wanted = WantsEveryFrame();
    if (!wanted && NextAt < Settings.atTimes.size() && (PinnedThisFrame || Settings.atTimes[NextAt] == t)) {
        wanted = true;
        ++NextAt;
    }
    if (!wanted) return true;
    const display::PictureRect area = display::PictureArea();
    RgbImage image = ReadBackBuffer(area.x, area.y, area.width, area.height);
    if (Settings.directory.empty()) {  // a contact sheet alone
        if (Settings.keepThumbnails) Moments.push_back({t, std::move(image)});
        return true;
    }
    if (Settings.keepThumbnails) Moments.push_back({t, image});
    if (Settings.directory == "-") return WriteRawFrame(image);
    // The writer threads encode and write it while the next frames are drawn.
    if (!QueuePng(FramePath(t), std::move(image))) return FinishPngWriters();
    if (LastFrameOfCapture()) return FinishPngWriters();
    return true;
}

bool FinishCaptureFrame() {
    // A frame drawn at an --at time between two grid frames is an extra
    // one, not a step along the timeline.
    if (!PinnedThisFrame) ++GridFrame;
    ++FramesDrawn;
    AdvanceFixedStep();
    ShowProgress(false);
    return !Settings.atTimes.empty() && NextAt >= Settings.atTimes.size();
}

const std::vector<CapturedMoment>& CapturedMoments() { return Moments; }

bool EndCapture() {
    if (!Active) return true;
    const bool written = FinishPngWriters();
    if (ProgressOnTerminal) {
        ShowProgress(true);
        std::fputc('\n', stderr);
    } else {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - StartTime).count();
        std::fprintf(stderr, "capture: %lld frames in %.1f s\n", static_cast<long long>(FramesDrawn), seconds);
    }
    Active = false;
    return written;
}

}  // namespace instruments
