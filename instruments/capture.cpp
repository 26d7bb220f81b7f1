/*
 * Walks a timeline in fixed steps and decides for each drawn frame whether its picture is kept and
 * where it goes: numbered PNG files, raw bytes on standard output, or thumbnails in memory.
 * BeginCapture resets the shared Capture. Then, frame by frame, PrepareCaptureFrame may pin an odd
 * time, PlanCaptureFrame chooses the target, WriteCaptureFrame takes the pixels and
 * FinishCaptureFrame moves the grid on. EndCapture waits for the PNG writers and prints the
 * closing line. ClearForCapture works on the directory alone, and its file name test has to match
 * the names FramePath makes.
 */
#include "instruments/capture.h"

#include "core/path_text.h"
#include "platform/console.h"
#include "shell/clock.h"
#include "shell/console.h"
#include "shell/timeline.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

namespace instruments {

using shell::kTimelineEnd;
using shell::GridTime;

namespace {

bool WantsEveryFrame(const Capture& capture) { return capture.settings.atTimes.empty(); }

// The bar redraws itself in place on a terminal; in a log file or a pipe it
// would be thousands of carriage-return updates, so there it stays silent
// until EndCapture.
void ShowProgress(Capture& capture, bool force) {
    if (!capture.progressOnTerminal) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - capture.lastProgress < std::chrono::milliseconds(250)) return;
    capture.lastProgress = now;
    const double elapsed = std::chrono::duration<double>(now - capture.startTime).count();
    const int64_t done = capture.grid.frame;
    // Capped at 1 so that the bar's fill stays within its 30 characters and the padding never goes
    // negative; a total of 0 counts as done.
    const double fraction =
        capture.framesTotal > 0 ? std::min(1.0, static_cast<double>(done) / capture.framesTotal) : 1.0;
    // Assumes the pace so far holds: a quarter done after 10 s gives 10 / 0.25 - 10 = 30 s left.
    const double left = fraction > 0 ? elapsed / fraction - elapsed : 0;
    constexpr int kBarWidth = 30;
    const int filled = static_cast<int>(fraction * kBarWidth);
    std::fprintf(stderr, "\r%s [%.*s%*s] %lld/%lld frames, %.0f s elapsed, %.0f s left ",
                 capture.settings.progressLabel.c_str(), filled, "##############################", kBarWidth - filled,
                 "", static_cast<long long>(done), static_cast<long long>(capture.framesTotal), elapsed, left);
    std::fflush(stderr);
}

// True for the last frame the capture writes: the grid frame before the end
// of the timeline, or the last --at time.
bool LastFrameOfCapture(const Capture& capture) {
    if (WantsEveryFrame(capture))
        return !capture.grid.pinned && GridTime(capture.grid.frame + 1, capture.grid.fps) > kTimelineEnd;
    // PlanCaptureFrame has already stepped nextAt past this frame's time when it asks, so an index
    // at the end means this frame took the last one.
    return capture.nextAt >= capture.settings.atTimes.size();
}

// Grid frame 42 becomes frame-000042.png and the time 12.5 becomes at-0012.500.png; the zero
// padding lets names sort in time order. A change here needs the same change in
// IsCaptureFrameName.
std::string FramePath(const Capture& capture, float t) {
    char name[64];
    if (WantsEveryFrame(capture))
        std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(capture.grid.frame));
    else
        std::snprintf(name, sizeof name, "at-%08.3f.png", static_cast<double>(t));
    return core::TextOf(core::PathOf(capture.settings.directory) / name);
}

bool WriteRawFrame(const RgbImage& image) {
    const size_t bytes = image.pixels.size();
    // Flushing each frame brings a closed pipe or full disk to light at this frame, not at some
    // later one.
    if (std::fwrite(image.pixels.data(), 1, bytes, stdout) != bytes || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "\nquorvel: capture: standard output: %s\n", std::strerror(errno));
        return false;
    }
    return true;
}

// Grid frames whose time is at most `last`.
int64_t GridFramesUpTo(double last, int fps) {
    // The result is a count, not an index: when `last` falls exactly on frame 2, frames 0, 1 and 2
    // qualify and it is 3. Stepping through GridTime keeps the count in line with the grid's own
    // rounding.
    int64_t k = 0;
    while (GridTime(k, fps) <= last) ++k;
    return k;
}

}  // namespace

// ClearForCapture deletes by this test, so widening it widens what --overwrite removes. Both forms
// need at least one character between prefix and ".png"; for "frame-" these must all be digits.
bool IsCaptureFrameName(const std::string& name) {
    const auto endsPng = [&](size_t prefix) {
        return name.size() > prefix + 4 && name.compare(name.size() - 4, 4, ".png") == 0;
    };
    if (name.rfind("at-", 0) == 0) return endsPng(3);
    if (name.rfind("frame-", 0) != 0 || !endsPng(6)) return false;
    // The 10 is the 6 of "frame-" plus the 4 of ".png": frame-000042.png has 16 characters, which
    // leaves the 6 digits.
    const std::string number = name.substr(6, name.size() - 10);
    return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int64_t TimelineFrameCount(int fps) {
    return GridFramesUpTo(kTimelineEnd, fps) + 1;  // the frame past the end prints the report
}

bool ClearForCapture(const std::string& directory, bool overwrite) {
    std::error_code ec;
    const std::filesystem::path where = core::PathOf(directory);
    if (!std::filesystem::is_directory(where, ec)) return true;  // made empty when the capture begins
    // Collected before anything is removed, since deleting while iterating leaves it unspecified
    // what the iterator still sees.
    std::vector<std::filesystem::path> frames;
    for (const auto& entry : std::filesystem::directory_iterator(where, ec))
        if (entry.is_regular_file(ec) && IsCaptureFrameName(core::TextOf(entry.path().filename())))
            frames.push_back(entry.path());
    if (frames.empty()) return true;
    if (!overwrite) {
        // Directory order is unspecified; sorting makes the name in the message the same each
        // time.
        std::sort(frames.begin(), frames.end());
        const std::string first = core::TextOf(frames.front().filename());
        const std::string held = frames.size() == 1 ? "a frame of another capture (" + first + "), which"
                                                    : std::to_string(frames.size()) + " frames of another capture (" +
                                                          first + ", ...), which";
        std::fprintf(stderr, "quorvel: capture: %s: holds %s would mix with this one's; --overwrite removes %s first\n",
                     directory.c_str(), held.c_str(), frames.size() == 1 ? "it" : "them");
        return false;
    }
    for (const std::filesystem::path& frame : frames) {
        // remove returns false without an error for a file that is already gone, which is as good
        // as removed.
        if (std::filesystem::remove(frame, ec) || !ec) continue;
        std::fprintf(stderr, "quorvel: capture: %s: %s\n", core::TextOf(frame).c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

bool BeginCapture(Capture& capture, const CaptureSettings& settings) {
    capture = Capture{};
    CaptureSettings& wanted = capture.settings;
    wanted = settings;
    // nextAt only moves forward, so the times must ascend, and unique drops only neighbouring
    // duplicates: 3, 1, 3 becomes 1, 3. A duplicate left in would be drawn a second time under the
    // same name.
    std::sort(wanted.atTimes.begin(), wanted.atTimes.end());
    wanted.atTimes.erase(std::unique(wanted.atTimes.begin(), wanted.atTimes.end()), wanted.atTimes.end());
    if (!wanted.directory.empty() && wanted.directory != "-") {
        std::error_code ec;
        const std::filesystem::path where = core::PathOf(wanted.directory);
        std::filesystem::create_directories(where, ec);
        if (ec || !std::filesystem::is_directory(where, ec)) {
            std::fprintf(stderr, "quorvel: capture: %s: cannot make the directory\n", wanted.directory.c_str());
            return false;
        }
        StartPngWriters();
    }
    capture.framesTotal = TimelineFrameCount(settings.fps);
    // Counts grid frames only, as the progress bar does; extra frames pinned between them are not
    // included.
    if (!wanted.atTimes.empty())  // the run ends with the last requested time
        capture.framesTotal = std::min(capture.framesTotal, GridFramesUpTo(wanted.atTimes.back(), settings.fps));
    capture.grid.fps = settings.fps;  // from frame 0, nothing pinned
    capture.active = true;
    capture.progressOnTerminal = platform::StandardErrorIsTerminal() && !shell::Quiet();
    capture.startTime = capture.lastProgress = std::chrono::steady_clock::now();
    return true;
}

bool PrepareCaptureFrame(Capture& capture) {
    const std::vector<float>& at = capture.settings.atTimes;
    if (capture.nextAt >= at.size()) return false;
    const float wanted = at[capture.nextAt];
    // With grid frames at 1.00 and 1.02 and 1.01 wanted, the frame at 1.00 passes first; then 1.01
    // lies before the grid's 1.02 and is pinned. A time equal to the grid's needs no pin, as the
    // grid frame itself serves.
    if (wanted < GridTime(capture.grid.frame, capture.grid.fps)) capture.grid.pinned = wanted;
    return capture.grid.pinned.has_value();
}

CaptureTarget PlanCaptureFrame(Capture& capture, float t) {
    CaptureTarget target;
    target.t = t;
    const std::vector<float>& at = capture.settings.atTimes;
    bool wanted = WantsEveryFrame(capture);
    // A pinned frame is taken as it is; an unpinned one must equal the wanted time exactly,
    // otherwise the time waits for PrepareCaptureFrame to pin it.
    if (!wanted && capture.nextAt < at.size() && (capture.grid.pinned || at[capture.nextAt] == t)) {
        wanted = true;
        // Must come before LastFrameOfCapture below, and happens even when no picture is kept,
        // since FinishCaptureFrame ends the run by it.
        ++capture.nextAt;
    }
    if (!wanted) return target;
    const CaptureSettings& settings = capture.settings;
    if (settings.directory.empty() && !settings.keepThumbnails) return target;  // only the grid (a video's)
    target.keep = true;
    if (!settings.directory.empty() && settings.directory != "-") target.path = FramePath(capture, t);
    target.last = LastFrameOfCapture(capture);
    return target;
}

bool WriteCaptureFrame(Capture& capture, const CaptureTarget& target, RgbImage image) {
    const CaptureSettings& settings = capture.settings;
    if (settings.directory.empty()) {  // a contact sheet alone
        capture.moments.push_back({target.t, std::move(image)});
        return true;
    }
    // Copied here, because the picture itself is still to be written or moved into the PNG queue.
    if (settings.keepThumbnails) capture.moments.push_back({target.t, image});
    if (settings.directory == "-") {
        if (!WriteRawFrame(image)) return false;
        ++capture.framesWritten;
        return true;
    }
    // The writer threads encode and write it while the next frames are drawn.
    if (!QueuePng(target.path, std::move(image))) return FinishPngWriters();
    // Waits for the queue to empty, so the result covers frames queued earlier too.
    if (target.last) return FinishPngWriters();
    return true;
}

bool FinishCaptureFrame(Capture& capture) {
    // A frame drawn at an --at time between two grid frames is an extra
    // one, not a step along the timeline: the grid resumes where it was.
    shell::AdvanceGrid(capture.grid);
    ++capture.framesDrawn;
    ShowProgress(capture, false);
    // Never true for a capture of every frame: its end is not decided here.
    return !capture.settings.atTimes.empty() && capture.nextAt >= capture.settings.atTimes.size();
}

void EndCaptureProgress(Capture& capture) {
    if (!capture.active || !capture.progressOnTerminal || capture.progressEnded) return;
    // Forced, as the last update may have been held back by the 250 ms limit; the newline then
    // keeps later messages off the bar.
    ShowProgress(capture, true);
    std::fputc('\n', stderr);
    capture.progressEnded = true;
}

bool EndCapture(Capture& capture) {
    if (!capture.active) return true;
    // Has to come before PngFramesWritten is read, or frames still queued would be missing from
    // the count.
    const bool written = FinishPngWriters();
    const CaptureSettings& settings = capture.settings;
    const bool toFiles = !settings.directory.empty() && settings.directory != "-";
    if (toFiles) capture.framesWritten = PngFramesWritten();
    EndCaptureProgress(capture);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - capture.startTime).count();
    // Drawn and written differ for --at captures, and by the frame a failed
    // write or a stop ended at; where they went is named, so a stopped
    // capture says what it left.
    std::string kept;
    if (!settings.directory.empty())
        kept = ", " + std::to_string(capture.framesWritten) + " written to " +
               (toFiles ? settings.directory : std::string("standard output"));
    if (!shell::Quiet())
        std::fprintf(stderr, "%s: %lld frames in %.1f s%s\n", settings.closingLabel.c_str(),
                     static_cast<long long>(capture.framesDrawn), seconds, kept.c_str());
    // Makes a second call return at once, without another closing line.
    capture.active = false;
    return written;
}

}  // namespace instruments
