// How many runs a process plays (--runs): a fixed number, or until the
// watched figure is steady; and the words that say why the runs stopped.
#pragma once

#include "shell/benchmark.h"
#include "shell/run_plan.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace instruments {

// A fixed number of runs, or runs until the watched figure (the score; a
// capture's speed over all frames) is steady, its relative standard
// deviation below rsdPercent after at least shell::kMinAutoRuns.
using RunsRule = shell::RunsRule;
// "5 runs" or "until the RSD is below 2.5 %, 3 to 10 runs".
std::string RunsRuleText(const RunsRule& rule);
// Whether to stop after the runs so far (given the watched figure of each),
// and why, in words; nothing while another run is to be played.
std::optional<std::string> StopReason(const RunsRule& rule, const std::vector<double>& figures);
// Why a set of runs stopped by Escape or a signal after `finished` whole
// runs ended where it did: "stopped after 2 of 5 runs", "stopped after 2 of
// at most 10 runs" (--runs=auto). Files so marked begin with kStoppedReason.
inline constexpr std::string_view kStoppedReason = "stopped";
std::string StoppedReason(const RunsRule& rule, int finished);
// What a user can do when the runs stopped without becoming steady.
std::string UnsteadyAdvice(const RunsRule& rule);

}  // namespace instruments
