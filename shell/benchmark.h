// The benchmark: the scenes' frame counters weighted into one score, and
// the report printed at the end of the timeline.
#pragma once

#include "core/shared.h"

#include <array>
#include <cstdint>
#include <string>

namespace shell {

// Each counter's contribution before the average: counter x weight (or / divisor).
std::array<double, 7> WeightedCounters(const core::FrameCounters& counters);
// The average of the weighted counters, unrounded.
double UnroundedScore(const core::FrameCounters& counters);
// Rounded to the nearest integer, ties to even.
int32_t BenchmarkScore(const core::FrameCounters& counters);
// The report's exact text, CR LF line ends.
std::string FormatBenchmarkReport(int32_t score);
// Writes the report for SceneFrameCounters to the console.
void PrintBenchmarkReport();

}  // namespace shell
