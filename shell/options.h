// The command line: the two switches of the first argument and the long
// options, which are recognised in any position.
#pragma once

#include "shell/run_plan.h"

#include <optional>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shell {

inline constexpr int kDefaultFps = 30;  // --fps when it is not given
inline constexpr int kDefaultVideoFps = 60;  // a video's --fps when it is not given

struct Options {
    bool streamClock = false;  // first argument exactly "/basstime"
    bool flyMode = false;      // first argument exactly "/fly"

    bool modeGiven = false;
    int width = 640;
    int height = 480;
    int colourBits = 32;
    std::optional<bool> fullScreen;
    bool desktopFullScreen = false;  // --fullscreen=desktop: no mode change
    bool vsync = false;              // --vsync: swaps paced to the display

    bool headless = false;
    bool noSound = false;
    std::string resultsPath;
    std::optional<std::string> capturePath;  // "-" is standard output
    int fps = kDefaultFps;
    bool fpsGiven = false;  // --fps was given (a contact sheet alone otherwise takes a coarse step)
    std::vector<float> atTimes;
    std::string contactSheetPath;
    bool overwrite = false;  // --overwrite: a capture removes an earlier capture's frames from its directory
    std::string videoPath;   // --video: the run as a video file with its soundtrack
    std::string videoContainer;  // by the name's ending: mp4, mkv or webm
    std::string videoCodec;      // --video-codec; empty: the container's own
    int videoWidth = 0;          // --video-size; 0: the mode's
    int videoHeight = 0;
    int videoCrf = 18;           // --video-crf
    int loopCycles = 1;  // --loop: 0 plays for ever, --loop=N N times
    // --mouse-path: window pixels the mouse visits, one point per frame.
    std::vector<std::pair<uint32_t, uint32_t>> mousePath;
    int runs = 1;            // --runs=N: the timeline N times, each run reported; with auto, the most
    bool runsUntilSteady = false;  // --runs=auto[:N]: until the score's spread is below rsdPercent
    double rsdPercent = 2.5;       // --rsd: relative standard deviation (per cent) that counts as steady
    bool rsdGiven = false;
    // --ab "A" "B": the two configurations as given, each options and
    // environment assignments in one word; empty without --ab.
    std::vector<std::string> abConfigurations;
    std::string chartPath;   // --chart: frame-time chart (.png or .svg)
    bool compare = false;    // --compare: compare the results files given
    // Arguments that are neither long options nor the first argument's
    // switch: the results files of --compare and of --chart without a run.
    std::vector<std::string> files;
    // The run history: where each run is appended (an SQLite file or a
    // postgresql:// URI).
    std::string historyPath;
    bool historyImport = false;  // --history-import: the files go into the history; no run
    std::string historyReportPath;  // --history-report: the history read, no run
    std::string htmlPath;           // --html: its page
    bool historyCheck = false;      // --history-check: the newest runs against the history
    std::optional<double> significance;      // --history-significance: changes with p below it
    std::optional<double> minChangePercent;  // --history-min-change: and of this much at least
    std::optional<std::string> validateDir;  // --validate[=DIR]; "" writes no difference pictures
    std::string referencesDir;               // --make-references=DIR

    bool quiet = false;  // --quiet: the benchmark's own lines and errors only

    bool help = false;
    bool version = false;
    bool listScenes = false;

    std::string commandLine;  // as given, quoted as the system's shell reads it, for the results file
    // The long options given, by the option table's own names, in order
    // (one given twice stands twice).
    std::vector<std::string_view> given;
    // Lines for standard error about options that will have no effect,
    // where what the user wants is still plain.
    std::vector<std::string> notes;
};

// Fills options from argv; false (with a one-line reason) on a bad option.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);

// The plan of the run the options ask for.
RunPlan PlanRun(const Options& options);
// True when --chart draws a results file instead of the run's own frames.
bool ChartsResultsFile(const Options& options);

// "--chart: charts are not in this build" for the first option given that
// needs what this build lacks (charts, videos); "" when it has all.
std::string NotInThisBuild(const Options& options, bool withCharts, bool withVideos);

// The options this build has: without charts, --chart is left out,
// without videos the --video options, and without PostgreSQL its form of
// --history.
std::string HelpText(bool withCharts = true, bool withVideos = true, bool withPostgres = true);
std::string VersionText();

}  // namespace shell
