// The benchmark: the scenes' frame counters weighted into one score, the
// report printed at the end of the timeline, and the record of each run's
// frames that the instruments summarise.
#pragma once

#include "effects/scene_table.h"

#include <array>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace shell {

// Each counter's contribution before the average, in the scene table's
// order: its frames weighted as its row says.
std::array<double, effects::kSceneCount> WeightedCounters(const effects::FrameCounters& counters);
// The average of the weighted counters, unrounded.
double UnroundedScore(const effects::FrameCounters& counters);
// Rounded to the nearest integer, ties to even.
int32_t BenchmarkScore(const effects::FrameCounters& counters);
// The report's exact text, CR LF line ends.
std::string FormatBenchmarkReport(int32_t score);
// Writes the report for SceneFrameCounters to the console.
void PrintBenchmarkReport();

// One bit per scene in the counters' order: the smallest unsigned type
// that has a bit for every scene.
using SceneBits = std::conditional_t<
    effects::kSceneCount <= 8, uint8_t,
    std::conditional_t<effects::kSceneCount <= 16, uint16_t,
                       std::conditional_t<effects::kSceneCount <= 32, uint32_t, uint64_t>>>;
static_assert(effects::kSceneCount <= 64, "a frame's scenes are kept in one 64-bit word at most");

// The presented frames of one run: demo time and frame time of each, and
// which scenes drew in it. Two floats and a byte a frame (up to eight
// scenes): a run at 640x480 of about 15000 frames keeps some 135 KB, and a
// whole timeline at any rate a driver manages stays within a few megabytes.
struct FrameLog {
    std::vector<float> demoTimes;
    std::vector<float> frameMs;
    std::vector<SceneBits> scenes;  // bit i: scene i in the counters' order drew in the frame
};

// Adds one frame at demo time t: every scene whose counter moved between
// before and after drew in it.
void RecordFrame(FrameLog& log, float t, const effects::FrameCounters& before, const effects::FrameCounters& after,
                 double seconds);

// The run's scenes as a table, beside the report rather than in it: per
// scene its frames, its frames per second (the frames of the log it drew
// in, over the time they took) and its share of the score; then all frames.
std::string FormatSceneTable(const effects::FrameCounters& counters, const FrameLog& log);
// Writes the table of SceneFrameCounters and the run's frames to standard
// error, unless --quiet.
void PrintSceneTable(const FrameLog& log);

// --runs=auto plays the timeline until the score is steady: at least
// kMinAutoRuns times, at most kDefaultAutoRuns unless auto:N says otherwise.
inline constexpr int kMinAutoRuns = 3;
inline constexpr int kDefaultAutoRuns = 10;
// The most runs one process plays (--runs=N, --runs=auto:N); a results file
// of more is no file of this program's.
inline constexpr int kMaxRuns = 1000;

// A run as the frame loop left it: its counters and its frames.
struct RunRecord {
    effects::FrameCounters counters{};
    FrameLog frames;
};

}  // namespace shell
