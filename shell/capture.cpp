/*
 * Steps the demo along a fixed time grid and saves back-buffer pictures as PNG files, raw bytes on
 * standard output or thumbnails in memory. BeginCapture sets up the shared state; then each frame
 * goes through PrepareCaptureFrame, CaptureFrame and FinishCaptureFrame in that order, and
 * EndCapture closes the progress display. With requested times, extra frames are slipped in
 * between grid frames, and only the requested moments are kept.
 */
#include "shell/capture.h"

#include "shell/clock.h"
#include "shell/timeline.h"

#include <GL/gl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

namespace shell {

namespace {

CaptureSettings Settings;
bool Active = false;
int64_t GridFrame = 0;      // index of the next grid frame: the steps done
int64_t FramesDrawn = 0;    // every frame, the --at ones included
int64_t FramesTotal = 0;
size_t NextAt = 0;          // next --at time to write
// Set by PrepareCaptureFrame and read by the other two calls of the same frame, so it must not
// change in between.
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
    // Assumes a steady pace: 10 s spent on a quarter of the frames means 40 s in all, so 30 s
    // left.
    const double left = fraction > 0 ? elapsed / fraction - elapsed : 0;
    constexpr int kBarWidth = 30;
    const int filled = static_cast<int>(fraction * kBarWidth);
    // The precision cuts the string of marks to the filled part and the blank field pads the rest,
    // so the string needs at least kBarWidth marks.
    std::fprintf(stderr, "\rcapture [%.*s%*s] %lld/%lld frames, %.0f s left ", filled,
                 "##############################", kBarWidth - filled, "", static_cast<long long>(GridFrame),
                 static_cast<long long>(FramesTotal), left);
    std::fflush(stderr);
}

// GridFrame moves on only in FinishCaptureFrame, so the first picture is frame-000000.png. A
// requested time of 12.5 gives at-0012.500.png.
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
    // The flush is checked too, because a buffered write may fail only there.
    if (std::fwrite(image.pixels.data(), 1, bytes, stdout) != bytes || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "\nquorvel: capture: standard output: %s\n", std::strerror(errno));
        return false;
    }
    return true;
}

// libpng requires that an error handler does not return; the jump lands at the setjmp in WritePng.
void PngError(png_structp png, png_const_charp message) {
    std::fprintf(stderr, "quorvel: capture: png: %s\n", message);
    png_longjmp(png, 1);
}

}  // namespace

// Call this before the buffers are swapped: the back buffer's contents are undefined afterwards.
RgbImage ReadBackBuffer(int width, int height) {
    RgbImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
    std::vector<uint8_t> upsideDown(image.pixels.size());
    // The default alignment of 4 would pad rows: at width 5 a row of 15 bytes would take 16 and
    // overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, upsideDown.data());
    const size_t row = static_cast<size_t>(width) * 3;
    // OpenGL delivers the bottom row first, so at height 480 picture row 0 comes from row 479.
    for (int y = 0; y < height; ++y)
        std::memcpy(&image.pixels[static_cast<size_t>(y) * row], &upsideDown[static_cast<size_t>(height - 1 - y) * row], row);
    return image;
}

bool WritePng(const std::string& path, const RgbImage& image) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "quorvel: capture: %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    // setjmp gives 0 at first; an error in the calls below comes back here with another value and
    // takes the else branch. Both ways go on to the cleanup, which frees the structures and closes
    // the file.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // Fast compression: captures write thousands of frames.
        png_set_compression_level(png, 1);
        png_write_info(png, info);
        const size_t row = static_cast<size_t>(image.width) * 3;
        for (int y = 0; y < image.height; ++y)
            png_write_row(png, const_cast<png_bytep>(&image.pixels[static_cast<size_t>(y) * row]));
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(&png, &info);
    // Closing writes out what is still buffered, so a failure here means an incomplete picture.
    if (std::fclose(file) != 0) ok = false;
    if (!ok) std::fprintf(stderr, "quorvel: capture: %s: could not write the picture\n", path.c_str());
    return ok;
}

namespace {

// Grid frames whose time is at most `last`.
int64_t GridFramesUpTo(double last, int fps) {
    int64_t k = 0;
    // FixedStepTimeOfFrame takes no rate, so the shared clock is set first. Counting therefore
    // changes the clock for everyone.
    UseFixedStep(fps);
    while (FixedStepTimeOfFrame(k) <= last) ++k;
    // Frame 0 counts as well: with frame times 0, 0.5 and 1 and a last time of 0.5, the result is
    // 2.
    return k;
}

}  // namespace

int64_t TimelineFrameCount(int fps) {
    return GridFramesUpTo(kTimelineEnd, fps) + 1;  // the frame past the end prints the report
}

bool BeginCapture(const CaptureSettings& settings) {
    Settings = settings;
    // NextAt only walks forward through the list, so the times must be ascending and without
    // duplicates.
    std::sort(Settings.atTimes.begin(), Settings.atTimes.end());
    Settings.atTimes.erase(std::unique(Settings.atTimes.begin(), Settings.atTimes.end()), Settings.atTimes.end());
    if (!Settings.directory.empty() && Settings.directory != "-") {
        std::error_code ec;
        std::filesystem::create_directories(Settings.directory, ec);
        if (ec || !std::filesystem::is_directory(Settings.directory)) {
            std::fprintf(stderr, "quorvel: capture: %s: cannot make the directory\n", Settings.directory.c_str());
            return false;
        }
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
    // Starting both clocks together holds the first progress bar back for 250 ms.
    StartTime = LastProgress = std::chrono::steady_clock::now();
    return true;
}

bool CaptureActive() { return Active; }

bool PrepareCaptureFrame() {
    PinnedThisFrame = false;
    if (NextAt >= Settings.atTimes.size()) return false;
    const float wanted = Settings.atTimes[NextAt];
    // With the next grid frame at 1.04 and a wanted time of 1.02, the clock is pinned to 1.02.
    // GridFrame then stays put, so several times within one gap are drawn one after another. A
    // time equal to the grid frame's needs no pin.
    if (wanted < FixedStepTimeOfFrame(GridFrame)) {
        PinFixedStepTime(wanted);
        PinnedThisFrame = true;
    }
    return PinnedThisFrame;
}

bool CaptureFrame(float t, int width, int height) {
    bool wanted = WantsEveryFrame();
    // A pinned frame is taken without comparing times; a grid frame must match the requested time
    // exactly.
    if (!wanted && NextAt < Settings.atTimes.size() && (PinnedThisFrame || Settings.atTimes[NextAt] == t)) {
        wanted = true;
        ++NextAt;
    }
    // True here means that nothing failed, not that a picture was taken.
    if (!wanted) return true;
    RgbImage image = ReadBackBuffer(width, height);
    bool ok = true;
    if (Settings.directory == "-") ok = WriteRawFrame(image);
    else if (!Settings.directory.empty()) ok = WritePng(FramePath(t), image);
    // The pixels are moved away, so this has to follow the writing.
    if (Settings.keepThumbnails) Moments.push_back({t, std::move(image)});
    return ok;
}

bool FinishCaptureFrame() {
    // A frame drawn at an --at time between two grid frames is an extra
    // one, not a step along the timeline.
    if (!PinnedThisFrame) ++GridFrame;
    ++FramesDrawn;
    AdvanceFixedStep();
    ShowProgress(false);
    // True ends the run once the last requested time has been taken; a capture of every frame gets
    // false.
    return !Settings.atTimes.empty() && NextAt >= Settings.atTimes.size();
}

// Refers to the live list, which the next BeginCapture empties.
const std::vector<CapturedMoment>& CapturedMoments() { return Moments; }

void EndCapture() {
    // Makes a second call harmless, with no second summary line.
    if (!Active) return;
    if (ProgressOnTerminal) {
        ShowProgress(true);
        std::fputc('\n', stderr);
    } else {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - StartTime).count();
        std::fprintf(stderr, "capture: %lld frames in %.1f s\n", static_cast<long long>(FramesDrawn), seconds);
    }
    Active = false;
}

}  // namespace shell
