// Per-scene frame statistics of a run, and the results file written at the
// end of the timeline (.json or .csv by the file name's ending).
#pragma once

#include "core/shared.h"

#include <string>
#include <vector>

namespace shell {

struct RunDescription {
    std::string commandLine;
    std::string glVendor;
    std::string glRenderer;
    std::string glVersion;
    int width = 0;
    int height = 0;
    int colourBits = 0;
    bool fullScreen = false;
    std::string clockSource;
    bool pacedSwaps = false;  // swaps waited for the display (--vsync)
};

// Frame times of the frames each scene drew in, in seconds.
struct SceneFrameTimes {
    std::vector<std::vector<double>> perScene = std::vector<std::vector<double>>(7);
};

// Adds one frame: every scene whose counter moved between before and after
// drew in it.
void RecordFrame(SceneFrameTimes& times, const core::FrameCounters& before, const core::FrameCounters& after, double seconds);

struct SceneResult {
    std::string name;
    int32_t frames = 0;
    double seconds = 0;
    double fps = 0;
    double minMs = 0, meanMs = 0, maxMs = 0, p99Ms = 0;
    double points = 0;
};
std::vector<SceneResult> SummariseScenes(const SceneFrameTimes& times, const core::FrameCounters& counters);

std::string FormatResultsJson(const RunDescription& run, const std::vector<SceneResult>& scenes, int32_t score);
std::string FormatResultsCsv(const RunDescription& run, const std::vector<SceneResult>& scenes, int32_t score);

// Writes the file; a failure is reported on standard error and returns false.
bool WriteResultsFile(const std::string& path, const RunDescription& run, const SceneFrameTimes& times,
                      const core::FrameCounters& counters);

}  // namespace shell
