// quorvel --compare A.json B.json ...: the per-scene figures of several
// results files side by side, and what makes them unfair to compare.
#pragma once

#include "instruments/chart.h"

#include <string>
#include <vector>

namespace instruments {

// The table: per scene the frames per second of each file, its ratio to the
// first file's and the 99th-percentile frame time; the scores and their ratio.
// A capture's score counts the frames of its fixed grid, so a score ratio
// with a capture on either side shows "-".
std::string FormatComparison(const std::vector<ComparedFile>& files);
// Over the runs, each file against the first: per scene (frames per second)
// and for the score, the ratio of the means, its 95 % bootstrap interval,
// the p of a rank test and the verdict, or how many more runs a verdict
// needs. Captures compare their speed over all frames instead of the score;
// a capture against a real-time run gets one line refusing the score.
std::string FormatRunComparison(const std::vector<ComparedFile>& files);
// One line per difference that makes a file unfair to compare with the
// first: the pack, the mode, the renderer, paced swaps, the clock.
std::vector<std::string> ComparisonWarnings(const std::vector<ComparedFile>& files);

// Reads the files, prints the table and the warnings on standard output and,
// unless chartPath is empty, draws the per-scene chart there. A missing or
// malformed file: one line naming it on standard error and exit status 1.
int RunComparison(const std::vector<std::string>& paths, const std::string& chartPath);

// quorvel --chart=FILE RESULTS.json: the frame-time chart of a results file.
int ChartResultsFile(const std::string& resultsPath, const std::string& chartPath);

}  // namespace instruments
