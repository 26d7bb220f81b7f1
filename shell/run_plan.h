// The plan of a run, worked out once from the options (shell::PlanRun): how
// its frames are timed, how far and how many times the timeline is played,
// and what the run writes. The frame loop and the instruments read it;
// neither asks the command line again what kind of run this is.
#pragma once

#include <string>
#include <string_view>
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

struct RunPlan {
    bool setupDialog = true;  // the setup dialog chooses the mode; otherwise the options do
    // Frames on a fixed step of 1/fps seconds, each showing a time that
    // depends on its number alone (a capture, a contact sheet, validation);
    // otherwise in real time, as fast as they can be drawn.
    bool fixedStep = false;
    int fps = 30;
    bool validation = false;  // validation's own moments, compared or kept as references
    std::string clockSource;  // what drives the demo time, in words
    bool flyMode = false;     // the flight instead of the timeline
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

// The plan's clock: a fixed step, or the real-time clock its words name.
inline ClockKind ClockKindOf(const RunPlan& plan) {
    if (plan.fixedStep) return ClockKind::kFixedStep;
    return plan.clockSource == kStreamPositionClock ? ClockKind::kStreamPosition : ClockKind::kSystemTimer;
}

}  // namespace shell
