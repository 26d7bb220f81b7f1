// How many runs a process plays (--runs): a fixed number, or until the
// watched figure is steady; which runs lie so far from the others that
// something besides the program moved them; and the words that say what
// the rule decided and why.
#pragma once

#include "shell/benchmark.h"
#include "shell/run_plan.h"

#include <cstddef>
#include <cstdint>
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

// The figure --runs=auto watches: the score of a real-time run; the frames
// per second over all frames of a capture, whose score counts grid frames.
double WatchedFigure(int32_t score, const std::vector<float>& frameMs, bool capture);
// "the score", or "the frames per second of the capture".
const char* WatchedFigureName(bool capture);
// The figure as a run's line gives it: "1862 quorvelPoints", or "212.95
// frames per second over 198 frames".
std::string WatchedFigureText(int32_t score, const std::vector<float>& frameMs, bool capture);

// A run whose figure lies further from the median of all the runs than
// kOutlierMads times their median absolute deviation (scaled by 1.4826, so
// that it estimates a standard deviation where the runs spread normally),
// and further than bandPercent of the median: a run that one disturbance
// (a busy or an idle moment of the machine) moved. The median and its
// deviation stand firm while fewer than half the runs are disturbed, where
// a mean and a standard deviation follow a single far run; so fewer than
// half the runs are ever set aside. The band keeps runs that are close in
// absolute terms from being set aside where the others agree to a hair.
inline constexpr double kOutlierMads = 3.5;
struct SetAsideRun {
    size_t run = 0;   // its index among the runs, from 0
    std::string why;  // "3715: 98.3 % above the median 1873, 88.7 MADs from it"
};
std::vector<SetAsideRun> OutlyingRuns(const std::vector<double>& figures, double bandPercent);

// The median of the figures with a distribution-free interval: the k-th
// lowest and the k-th highest figure, k as large as still holds the true
// median with at least 95 % confidence, from the binomial distribution;
// with fewer than six figures none does, and the interval is the lowest to
// the highest with the confidence they give (75 % for three).
struct MedianInterval {
    double median = 0;
    double low = 0;
    double high = 0;
    double confidencePercent = 0;
};
MedianInterval IntervalOfMedian(const std::vector<double>& figures);

// What the rule makes of the runs so far (the watched figure of each).
struct RunsDecision {
    bool another = false;  // another run is to be played
    bool steady = false;   // the counted runs met the rule (--runs=auto)
    // Why the runs stopped, for the results file: "5 runs, as asked",
    // "steady: RSD 0.39 % below 2.5 % after 5 runs, 3 counted"; empty while
    // another run follows.
    std::string reason;
    std::vector<SetAsideRun> setAside;  // --runs=auto only; in the runs' order
    double rsdCounted = 0;              // the spread without the runs set aside, and with them
    double rsdAll = 0;
    MedianInterval median;  // of the counted runs
};
RunsDecision DecideRuns(const RunsRule& rule, const std::vector<double>& figures);
// DecideRuns' reason, or nothing while another run is to be played.
std::optional<std::string> StopReason(const RunsRule& rule, const std::vector<double>& figures);
// Why a set of runs stopped by Escape or a signal after `finished` whole
// runs ended where it did: "stopped after 2 of 5 runs", "stopped after 2 of
// at most 10 runs" (--runs=auto). Files so marked begin with kStoppedReason.
inline constexpr std::string_view kStoppedReason = "stopped";
std::string StoppedReason(const RunsRule& rule, int finished);

// The decision in lines a user can act on, each starting with `prefix`
// ("quorvel: "): why the runs stopped (of `watched`, "the score"), which
// runs were set aside and why, the spread with and without them and the
// interval of the median; then, for runs that never became steady, what to
// do about it (for runs `interleaved` with another set's, as --ab plays
// them, no more than allow more). Empty for a fixed number of runs.
std::string DecisionLines(const RunsRule& rule, const RunsDecision& decision, const std::string& prefix,
                          const std::string& watched, bool interleaved = false);
// What a user can do when the runs stopped without becoming steady.
std::string UnsteadyAdvice(const RunsRule& rule, bool interleaved = false);

}  // namespace instruments
