// The plan of a run, worked out once from the options (shell::PlanRun): how
// its frames are timed, how far and how many times the timeline is played,
// and what the run writes. The frame loop and the instruments read it;
// neither asks the command line again what kind of run this is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shell {

// How many times --runs plays the timeline, and when it stops.
struct RunsRule {
    int maxRuns = 1;
    bool untilSteady = false;  // --runs=auto: stop once the spread is below rsdPercent
    double rsdPercent = 2.5;
};

// A video of the run with its soundtrack (--video); an empty path makes none.
struct VideoOutput {
    std::string path;
    std::string container;  // by the name's ending: "mp4", "mkv" or "webm"
    std::string codec;      // "h264", "ffv1" or "vp9"
    int fps = 60;
    int crf = 18;
    // The frame's size when it is not the mode's (--video-size): the
    // picture keeps the mode's shape, centred, with black bars around it.
    int width = 0;
    int height = 0;
};

// What the run writes; an empty name writes nothing.
struct RunOutputs {
    std::string resultsPath;                // .json or .csv
    std::string historyPath;                // the run history the run is appended to
    std::string chartPath;                  // .png or .svg
    std::string captureDir;                 // every frame (or the --at moments) as PNG; "-": raw to standard output
    std::vector<float> atTimes;             // the moments of a capture or a contact sheet; none: all, or the sheet's own
    std::string contactSheetPath;
    std::string referencesDir;   // validation's moments kept as new references
    std::string differencesDir;  // difference pictures of the moments validation fails
    bool overwrite = false;      // a capture removes an earlier capture's frames from its directory
    VideoOutput video;
};

// What drives the demo time: the system millisecond timer or the music
// stream's play position in real time, or a fixed step of 1/fps seconds a
// frame.
enum class ClockKind { kSystemTimer, kStreamPosition, kFixedStep };

// The run's clock: its kind and, for a fixed step, the step. On a fixed
// step each frame shows a time that depends on its number alone (a
// capture, a contact sheet, validation, a video); otherwise frames come in
// real time, as fast as they can be drawn.
struct RunClock {
    ClockKind kind = ClockKind::kSystemTimer;
    int fps = 30;  // frames per demo second of a fixed step
    bool FixedStep() const { return kind == ClockKind::kFixedStep; }
};

// The clock in words, as results files record it for people: "system
// millisecond timer", "music stream position", "fixed step, 30 frames per
// second". Files of earlier versions hold only these words, and tell a
// capture's results from a real-time run's by the first words.
inline constexpr std::string_view kSystemTimerClock = "system millisecond timer";
inline constexpr std::string_view kStreamPositionClock = "music stream position";
inline constexpr std::string_view kFixedStepClock = "fixed step";
inline std::string FixedStepClock(int fps) {
    return std::string(kFixedStepClock) + ", " + std::to_string(fps) + " frames per second";
}
inline std::string ClockWords(const RunClock& clock) {
    switch (clock.kind) {
    case ClockKind::kFixedStep: return FixedStepClock(clock.fps);
    case ClockKind::kStreamPosition: return std::string(kStreamPositionClock);
    case ClockKind::kSystemTimer: break;
    }
    return std::string(kSystemTimerClock);
}

// The screen a run draws on, when the options choose it rather than the
// setup dialog.
struct RunScreen {
    bool modeGiven = false;
    int width = 640;
    int height = 480;
    int colourBits = 32;
    std::optional<bool> fullScreen;  // asked for, or a window; otherwise the dialog's default
    bool desktopFullScreen = false;  // the desktop's size, no mode change
    bool pacedSwaps = false;         // swaps wait for the display (--vsync)
    bool headless = false;           // drawn off screen
};

struct RunPlan {
    bool setupDialog = true;  // the setup dialog chooses the mode; otherwise `screen` does
    RunScreen screen;
    RunClock clock;
    // "/basstime" was the first argument: the console says the stream times
    // the run (a fixed step's frames are still scheduled by their step).
    bool streamClockSwitch = false;
    // The sound plays into the silent device, which keeps real time
    // (headless, --no-sound, and every fixed-step run).
    bool silentSound = false;
    bool validation = false;  // validation's own moments, compared or kept as references
    bool flyMode = false;     // the flight instead of the timeline
    // --mouse-path: window pixels the mouse visits, one point per frame.
    std::vector<std::pair<uint32_t, uint32_t>> mousePath;
    // The timeline's cycles the frame loop plays: --loop's count (0: for
    // ever); with --runs one at a time, the instruments saying after each
    // whether another follows.
    int cycles = 1;
    bool repeatedRuns = false;
    RunsRule runsRule;
    // The run plays to the end of the timeline even when the last moment
    // to capture comes before it: results, a chart or a next cycle need it.
    bool wholeTimeline = false;
    RunOutputs outputs;
    // The results files --compare or --chart reads in place of a run.
    std::vector<std::string> resultsFilesRead;
    std::string commandLine;  // as given, for the results file
};

}  // namespace shell
