// quorvel --compare A.json B.json ...: the per-scene figures of several
// results files side by side, and what makes them unfair to compare.
#pragma once

#include "instruments/chart.h"

#include <cstdint>
#include <optional>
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
// first: the pack, loose asset files, the mode, the drawn size, the
// renderer, the program version, paced swaps, the clock; one per file of a
// set stopped before its end; and one per scene name this program does not
// know, the first five, then one counting the rest.
std::vector<std::string> ComparisonWarnings(const std::vector<ComparedFile>& files);

// The machine's load over a file's runs: the median one-minute load average
// before and after them and the median of each run's mean of the two; the
// steal time summed over the runs, and its share of the processors' time
// the runs took (their hours apart, times the machine's logical cores, one
// where the file does not say); when the first began and the last ended.
// Empty where the file does not say (earlier versions, Windows).
struct MachineLoadSummary {
    std::optional<double> before, after, mean;
    std::optional<double> stealSeconds;
    std::optional<double> stealShare;  // 0.01 is 1 %
    std::optional<int64_t> firstUtc, lastUtc;  // seconds since 1970
    std::string firstUtcText, lastUtcText;
};
MachineLoadSummary SummariseLoad(const Results& results);

// Loads that differ by this much or more (half a core kept busy), or steal
// by this share of the processors' time (a quarter of the noise band), make
// one set's verdicts the machine's as much as the program's. Every process
// that keeps a core busy adds 1 to the load average; the runs' own threads
// add alike to both sides.
constexpr double kBusierLoad = 0.5;
constexpr double kBusierStealShare = 0.005;
// "(the machine was busier during [2]: load 3.90 against 1.20)", or the
// steal time's share where only that differs; empty when the loads match.
// The figures are those the load lines show: the mean, or where a file
// records only one side of its runs, that side's.
std::string BusierMark(const MachineLoadSummary& a, const MachineLoadSummary& b, const std::string& nameA,
                       const std::string& nameB);

// A line per file with its load, steal time and when it was played; a line
// per file played before or after the first rather than beside it, with
// the time between them, or that is the first itself (the same SHA-256); a
// line where the machine was busier during one.
std::string FormatMachineLoad(const std::vector<ComparedFile>& files);

// Reads the files, prints the table and the warnings on standard output and,
// unless chartPath is empty, draws the per-scene chart there. A missing or
// malformed file: one line naming it on standard error and exit status 1.
int RunComparison(const std::vector<std::string>& paths, const std::string& chartPath);

}  // namespace instruments
