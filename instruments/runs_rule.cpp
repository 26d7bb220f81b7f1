#include "instruments/runs_rule.h"

#include "instruments/results.h"
#include "instruments/statistics.h"

#include <algorithm>

namespace instruments {

std::string RunsRuleText(const RunsRule& rule) {
    if (!rule.untilSteady) return std::to_string(rule.maxRuns) + (rule.maxRuns == 1 ? " run" : " runs");
    return "until the RSD is below " + FigureText(rule.rsdPercent, "%g") + " %, " +
           std::to_string(shell::kMinAutoRuns) + " to " + std::to_string(rule.maxRuns) + " runs";
}

std::optional<std::string> StopReason(const RunsRule& rule, const std::vector<double>& figures) {
    const int runs = static_cast<int>(figures.size());
    if (!rule.untilSteady) {
        if (runs < rule.maxRuns) return std::nullopt;
        return std::to_string(runs) + (runs == 1 ? " run" : " runs") + ", as asked";
    }
    if (runs < shell::kMinAutoRuns && runs < rule.maxRuns) return std::nullopt;
    const double rsd = Describe(figures).rsdPercent;
    if (rsd < rule.rsdPercent)
        return "steady: RSD " + FigureText(rsd, "%.2f") + " % below " + FigureText(rule.rsdPercent, "%g") +
               " % after " + std::to_string(runs) + " runs";
    if (runs < rule.maxRuns) return std::nullopt;
    return "not steady: RSD " + FigureText(rsd, "%.2f") + " % after " + std::to_string(runs) +
           " runs, the most allowed";
}

std::string UnsteadyAdvice(const RunsRule& rule) {
    return "the machine's speed wandered: allow more runs (--runs=auto:" + std::to_string(std::max(rule.maxRuns * 2, 20)) +
           "), or compare two builds with their runs interleaved (bench/wholerun/ab.sh)";
}

std::string StoppedReason(const RunsRule& rule, int finished) {
    return std::string(kStoppedReason) + " after " + std::to_string(finished) + " of " +
           (rule.untilSteady ? "at most " : "") + std::to_string(rule.maxRuns) + " runs";
}

}  // namespace instruments
