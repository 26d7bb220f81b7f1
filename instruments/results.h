// Per-frame times and per-scene frame statistics of the runs of one process,
// and the results file written at the end of the timeline (.json or .csv by
// the file name's ending) or read back for charts and comparisons.
#pragma once

#include "core/shared.h"
#include "effects/scene_table.h"
#include "instruments/runs_rule.h"
#include "instruments/statistics.h"
#include "shell/benchmark.h"
#include "shell/run_plan.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace instruments {

// A loose asset file as a run read it: its name, size and SHA-256.
struct LooseFile {
    std::string name;
    int64_t bytes = 0;
    std::string sha256;
    bool operator==(const LooseFile&) const = default;
};
// "keret.raw (786432 bytes, sha256 0123456789ab)", the digest cut to 12 digits.
std::string LooseFileText(const LooseFile& file);

// What else ran on the machine around a run: the one-minute load average and
// the time the hypervisor gave the machine's processors to others (steal
// time, summed over the processors since boot). What the platform cannot
// tell stays empty.
struct MachineLoad {
    std::optional<double> loadAverage;
    std::optional<double> stealSeconds;
    std::string utc;  // when it was read, "2026-12-17T02:20:24Z"; empty in earlier files
};

// What the run was and where it ran: everything that decides whether two
// scores can be compared.
struct RunDescription {
    std::string commandLine;
    std::string glVendor;
    std::string glRenderer;
    std::string glVersion;
    int width = 0;
    int height = 0;
    int colourBits = 0;
    bool fullScreen = false;
    std::string clockSource;  // in words, for people
    // The clock's kind, and the frames per second of a fixed step (0 for a
    // real-time clock); the kind is unknown in files that hold only the words.
    std::optional<shell::ClockKind> clockKind;
    int fixedStepFps = 0;

    std::string programVersion;
    std::string cpuModel;
    int logicalCores = 0;
    int64_t memoryMiB = 0;
    std::string kernel;
    std::string distribution;
    std::string videoDriver;  // the platform's windowing (SDL's driver, or "windows")
    std::string audioDriver;
    bool pacedSwaps = false;  // buffer swaps waited for the display
    std::string packSha256;   // of "Quorvel.yip"; empty when unknown
    std::string musicSha256;  // of "Quorvel.mp3"
    std::string packPath;     // where "Quorvel.yip" was found, absolute; empty when unknown
    std::string musicPath;    // where "Quorvel.mp3" was found
    // The part of the picture that reached the window's drawable: the mode's
    // size, less what lies outside a window whose client area is smaller
    // (a Windows window at a mode larger than the screen). 0 when unknown.
    int drawnWidth = 0;
    int drawnHeight = 0;
    // Loose files of the current directory read in place of the pack's
    // members of the same name, in the order first read.
    std::vector<LooseFile> looseFiles;
};

struct SceneResult {
    std::string name;
    int32_t frames = 0;
    double seconds = 0;
    double fps = 0;
    double minMs = 0, meanMs = 0, maxMs = 0, p99Ms = 0;
    double points = 0;
    double onePercentLowFps = 0;  // frames per second over the slowest 1 % of its frames; 0 when unknown
};
std::vector<SceneResult> SummariseScenes(const shell::FrameLog& log, const effects::FrameCounters& counters);

// The scores of several runs: the median (the mean of the two middle ones
// for an even count), the extremes and the spread, (max - min) / median.
struct RunSummary {
    int runs = 0;
    double median = 0;
    int32_t min = 0;
    int32_t max = 0;
    double spreadPercent = 0;
};
RunSummary SummariseRuns(const std::vector<int32_t>& scores);
// The index of the run whose score is the median: the lower middle one for
// an even count; runs of equal scores count in their order.
size_t MedianRun(const std::vector<int32_t>& scores);
size_t MedianRun(const std::vector<double>& figures);
// "quorvel: N runs: median M quorvelPoints (min A, max B, spread S %)"
std::string FormatRunsLine(const RunSummary& summary);

// One run as a results file keeps it.
struct RunResults {
    int32_t score = 0;
    std::vector<SceneResult> scenes;
    std::vector<float> demoTimes;  // per frame; empty in files without frame times
    std::vector<float> frameMs;
    MachineLoad before;  // the machine's load as the run started and ended
    MachineLoad after;
    // Why --runs=auto set the run aside as outlying (runs_rule.h); empty
    // for a run that counts. The summary, the median run and the figures
    // over the runs leave such runs out.
    std::string setAside;
};

// Frames per second over all of a run's frames (0 without frame times): the
// speed of a capture, whose score counts the frames of its fixed grid.
double AllFramesFps(const RunResults& run);
double AllFramesFps(const std::vector<float>& frameMs);

// The figures of the runs: the score, the speed over all frames, and per
// scene its frames per second and its 1 % low.
struct SceneStatistics {
    std::string name;
    Spread fps;
    Spread onePercentLowFps;
};
struct RunStatistics {
    Spread score;
    Spread allFramesFps;
    std::vector<SceneStatistics> scenes;
};
// Over the runs that count (all of them where every one is set aside).
RunStatistics DescribeRuns(const std::vector<RunResults>& runs);

// A whole results file: the run's description, every run and the summary.
// `medianRun` is the run whose score is the median (the lower middle one
// for an even count); its scenes and score are the file's top-level ones.
struct Results {
    RunDescription run;
    std::vector<RunResults> runs;
    RunSummary summary;
    size_t medianRun = 0;
    RunsRule rule;           // as the run was asked to play
    std::string stopReason;  // why it played as many runs as it did; empty in earlier files
};

// True when the runs were a capture's, on its fixed step rather than a
// clock: by the clock's kind, or in files that hold only its words, by them.
bool IsCapture(const RunDescription& run);
// The clock's kind and step from its words, for a file that holds only them.
void ClockFromWords(RunDescription& run);

// The runs as the frame loop left them, summarised.
Results CollectResults(const RunDescription& run, const std::vector<shell::RunRecord>& records);
// Sets the summary and the median run from the scores of the runs that
// count (a capture's from their speed over all frames, its scores being all
// the same).
void SummariseResults(Results& results);
// Leaves out the runs --runs=auto set aside (unless it set aside every run,
// as only a hand can), as every figure over the runs does, and summarises
// the rest; the number of runs left out.
size_t LeaveOutSetAsideRuns(Results& results);
// The runs' closing line: FormatRunsLine's, except for a capture, whose
// runs all count the same grid: its score is given once and the spread is
// that of its speed, "quorvel: N runs of a capture: M quorvelPoints each;
// frames per second over all frames: median F (min A, max B, spread S %)".
std::string RunsLine(const Results& results);

// The mode's size and depth, "640x480x32".
std::string ModeSize(const RunDescription& run);

// A figure as results files and the run's lines print it, by a printf
// format; a value that is not finite prints as 0.
std::string FigureText(double value, const char* format = "%.6g");
// A median score: whole, or to a tenth where it lies between two.
std::string MedianText(double median);

// The most a measured figure can be: a million frames a second (a frame
// takes more than a microsecond), a run of a week, points of a million
// frames a second in every scene.
inline constexpr double kMostFps = 1e6;
inline constexpr double kMostSeconds = 7 * 24 * 3600.0;
inline constexpr double kMostPoints = 1e9;
// Why a figure read from a file cannot be a measurement ("is -3, below 0",
// "is 1e+308, more than any run measures"), or "" when it can be one.
std::string FigureProblem(double figure, double most);

// A results file as --compare and its chart take it: its name as given,
// what it holds, and how it was read.
struct ComparedFile {
    std::string name;
    Results results;
    std::string sha256 = {};  // of the file's bytes; empty when unknown
    size_t runsSetAside = 0;  // runs --runs=auto set aside, left out of the comparison
};

// Each format's text, written and read back (results_json.cpp and
// results_csv.cpp). A parser fills results from a file's text and throws
// with the reason when it is not one.
std::string FormatResultsJson(const Results& results);
void ParseResultsJson(const std::string& bytes, Results& results);
// A CSV file's runs and scenes; its runs' frame times are a table of their
// own, in the file FrameTimesPath names beside it ("r.csv": "r.frames.csv").
std::string FormatResultsCsv(const Results& results);
std::string FormatFrameTimesCsv(const Results& results);
bool HoldsFrameTimes(const Results& results);
std::string FrameTimesPath(const std::string& csvPath);
// Reads the frame times' table when the CSV file says it has one: false
// with the reason ("r.frames.csv: No such file or directory").
using FrameTimesSource = std::function<bool(std::string& bytes, std::string& problem)>;
void ParseResultsCsv(const std::string& bytes, Results& results, const FrameTimesSource& frameTimes);

// Writes the file; a failure is reported on standard error and returns false.
bool WriteResultsFile(const std::string& path, const Results& results);

// Reads a results file of this or an earlier version (.json, or .csv
// without frame times); false with a one-line reason naming the problem.
bool ReadResultsFile(const std::string& path, Results& results, std::string& error);

}  // namespace instruments
