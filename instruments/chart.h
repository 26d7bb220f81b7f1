// Charts drawn on the platform's canvas, as PNG or SVG by the file name's
// ending: the frame times of a run over demo time, and the per-scene figures
// of several results files side by side.
#pragma once

#include "instruments/results.h"

#include <string>
#include <vector>

namespace instruments {

// False where the build has no charts (the platform draws no pictures: the
// Windows build has no cairo).
bool ChartsAvailable();

// Frame time (ms) over demo time, one line per run, every scene's window
// shaded and named with its frames per second and 99th percentile (of the
// median run); the score and the renderer in the title. False, with a
// line on standard error, when the file cannot be written or the results
// hold no frame times.
bool DrawFrameTimeChart(const Results& results, const std::string& path);

// Per scene, one bar per file: frames per second, and beside it the 99th
// percentile frame time.
bool DrawComparisonChart(const std::vector<ComparedFile>& files, const std::string& path);

}  // namespace instruments
