/*
 * Decides after each run whether another is to be played, and words the outcome. The watched
 * figures of all runs so far go into DecideRuns, which sets outliers aside, measures the spread of
 * the rest and hands back a RunsDecision; DecisionLines turns that into text. Nothing is kept
 * between calls: each decision is worked out afresh from the whole list, so a run set aside after
 * four runs may count again after five.
 */
#include "instruments/runs_rule.h"

#include "instruments/results.h"
#include "instruments/statistics.h"

#include <algorithm>
#include <cmath>

namespace instruments {

namespace {

// The median absolute deviation times this estimates the standard
// deviation of normally spread figures.
constexpr double kMadToSd = 1.4826;
// The confidence an interval of the median is made to reach.
constexpr double kMedianConfidence = 0.95;

// A run's figure as its line shows it: a score whole, a speed to a hundredth.
std::string Figure(double figure) {
    return FigureText(figure, figure == std::floor(figure) ? "%.0f" : "%.2f");
}

std::string Runs(size_t n) { return std::to_string(n) + (n == 1 ? " run" : " runs"); }

// P(B = i) for B binomial over n trials of one half, by logarithms so
// that a thousand runs neither overflow nor underflow.
double HalfBinomial(size_t n, size_t i) {
    const auto dn = static_cast<double>(n), di = static_cast<double>(i);
    // lgamma(x + 1) is the logarithm of x!, so this is n! / (i! (n - i)!) / 2^n. For n = 5 and i =
    // 0 it gives 1/32.
    return std::exp(std::lgamma(dn + 1) - std::lgamma(di + 1) - std::lgamma(dn - di + 1) - dn * std::log(2.0));
}

// "98.3 % above the median 1873", or "below".
std::string FromMedian(double figure, double median) {
    const std::string side = figure > median ? " above" : " below";
    // A share of a zero median can't be formed, so only the side is told; substr drops the space
    // that otherwise parts it from the percentage.
    if (median == 0) return side.substr(1) + " the median 0";
    return FigureText(100 * std::fabs(figure - median) / std::fabs(median), "%.1f") + " %" + side + " the median " +
           Figure(median);
}

}  // namespace

std::string RunsRuleText(const RunsRule& rule) {
    if (!rule.untilSteady) return Runs(static_cast<size_t>(rule.maxRuns));
    return "until the RSD is below " + FigureText(rule.rsdPercent, "%g") + " %, " +
           std::to_string(shell::kMinAutoRuns) + " to " + std::to_string(rule.maxRuns) + " runs";
}

double WatchedFigure(int32_t score, const std::vector<float>& frameMs, bool capture) {
    return capture ? AllFramesFps(frameMs) : score;
}

const char* WatchedFigureName(bool capture) { return capture ? "the frames per second of the capture" : "the score"; }

std::string WatchedFigureText(int32_t score, const std::vector<float>& frameMs, bool capture) {
    if (!capture) return std::to_string(score) + " quorvelPoints";
    return FigureText(AllFramesFps(frameMs), "%.2f") + " frames per second over " + std::to_string(frameMs.size()) +
           " frames";
}

std::vector<SetAsideRun> OutlyingRuns(const std::vector<double>& figures, double bandPercent) {
    // Of two runs neither is the odd one.
    if (figures.size() < 3) return {};
    const double median = Describe(figures).median;
    std::vector<double> deviations;
    for (double figure : figures) deviations.push_back(std::fabs(figure - median));
    // The median of the distances from the median, scaled. It is 0 when more than half the figures
    // equal the median.
    const double mad = kMadToSd * Describe(deviations).median;
    std::vector<SetAsideRun> outlying;
    for (size_t i = 0; i < figures.size(); ++i) {
        const double deviation = deviations[i];
        // A run must pass both limits to be set aside, and a distance equal to a limit keeps it.
        // For 100, 101, 102 and 150 with a band of 2.5 %, the median is 101.5, the distances 1.5,
        // 0.5, 0.5 and 48.5, and mad 1.4826; the limits are 5.19 and 2.54, so just 150 goes. With
        // mad 0 the band alone decides.
        if (deviation <= kOutlierMads * mad || deviation <= bandPercent / 100 * std::fabs(median)) continue;
        // Guards the division: with mad 0 a distance in MADs has no value.
        const std::string distance = mad > 0 ? FigureText(deviation / mad, "%.1f") + " MADs from it"
                                             : "where most runs lie on the median";
        // The indices are appended in ascending order, which DecideRuns relies on when it walks
        // both lists together.
        outlying.push_back({i, Figure(figures[i]) + ": " + FromMedian(figures[i], median) + ", " + distance});
    }
    return outlying;
}

MedianInterval IntervalOfMedian(const std::vector<double>& figures) {
    MedianInterval interval;
    if (figures.empty()) return interval;
    std::vector<double> sorted = figures;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    interval.median = Describe(sorted).median;
    // The k-th lowest to the k-th highest figure miss the true median when
    // fewer than k figures lie on one side of it: 2 P(B < k) of the time.
    size_t k = 1;
    double tail = HalfBinomial(n, 0);  // P(B < k)
    // Moves both ends inward while the confidence stays at 95 % or more; the bound keeps the low
    // end from passing the high one. For nine figures k = 2 leaves 1 - 20/512, or 96.1 %, and k =
    // 3 would leave 82 %, so the interval runs from the second lowest to the second highest.
    while (2 * (k + 1) <= n) {
        const double wider = tail + HalfBinomial(n, k);
        if (1 - 2 * wider < kMedianConfidence) break;
        tail = wider;
        ++k;
    }
    interval.low = sorted[k - 1];
    interval.high = sorted[n - k];
    // A single figure has a tail of one half, hence confidence 0; max keeps rounding from taking
    // it below.
    interval.confidencePercent = 100 * std::max(0.0, 1 - 2 * tail);
    return interval;
}

RunsDecision DecideRuns(const RunsRule& rule, const std::vector<double>& figures) {
    RunsDecision decision;
    const size_t runs = figures.size();
    if (!rule.untilSteady) {
        decision.another = runs < static_cast<size_t>(rule.maxRuns);
        if (!decision.another) decision.reason = Runs(runs) + ", as asked";
        return decision;
    }
    const auto fewest = static_cast<size_t>(shell::kMinAutoRuns);
    const auto most = static_cast<size_t>(rule.maxRuns);
    // A maximum below the fewest runs still ends the runs: they are then judged at that maximum,
    // and can't be steady.
    if (runs < fewest && runs < most) {
        decision.another = true;
        return decision;
    }
    // Steadiness is judged on the runs no disturbance moved, and needs as
    // many of them as the rule's fewest runs.
    decision.setAside = OutlyingRuns(figures, rule.rsdPercent);
    std::vector<double> counted;
    // One pass suffices because setAside is in run order: next points to the first set-aside run
    // not yet met.
    for (size_t i = 0, next = 0; i < runs; ++i) {
        if (next < decision.setAside.size() && decision.setAside[next].run == i) ++next;
        else counted.push_back(figures[i]);
    }
    decision.rsdCounted = Describe(counted).rsdPercent;
    decision.rsdAll = Describe(figures).rsdPercent;
    decision.median = IntervalOfMedian(counted);
    // The count is tested too, since Describe gives an RSD of 0 for one figure or none. With three
    // needed, three runs of which one is set aside are not steady, however close the other two.
    decision.steady = counted.size() >= fewest && decision.rsdCounted < rule.rsdPercent;
    std::string after = " after " + Runs(runs);
    if (!decision.setAside.empty()) after += ", " + std::to_string(counted.size()) + " counted";
    if (counted.size() < fewest) after += " (" + std::to_string(fewest) + " needed)";
    const std::string rsd = "RSD " + FigureText(decision.rsdCounted, "%.2f") + " %";
    if (decision.steady) {
        decision.reason = "steady: " + rsd + " below " + FigureText(rule.rsdPercent, "%g") + " %" + after;
        return decision;
    }
    // At the maximum the runs end unsteady; below it the reason stays empty.
    decision.another = runs < most;
    if (!decision.another) decision.reason = "not steady: " + rsd + after + ", the most allowed";
    return decision;
}

std::optional<std::string> StopReason(const RunsRule& rule, const std::vector<double>& figures) {
    const RunsDecision decision = DecideRuns(rule, figures);
    if (decision.another) return std::nullopt;
    return decision.reason;
}

std::string DecisionLines(const RunsRule& rule, const RunsDecision& decision, const std::string& prefix,
                          const std::string& watched, bool interleaved) {
    if (!rule.untilSteady || decision.another) return "";
    std::string text = prefix + "runs stopped: " + decision.reason + " (" + watched + ")\n";
    if (!decision.setAside.empty()) {
        text += prefix + "runs set aside:";
        // Runs are stored from 0 but shown from 1.
        for (size_t i = 0; i < decision.setAside.size(); ++i)
            text += std::string(i == 0 ? " " : ", ") + "run " + std::to_string(decision.setAside[i].run + 1) + " (" +
                    decision.setAside[i].why + ")";
        text += "; a run counts as disturbed beyond " + FigureText(kOutlierMads, "%g") +
                " MADs (median absolute deviations) and " + FigureText(rule.rsdPercent, "%g") + " % from the median\n";
    }
    const MedianInterval& m = decision.median;
    text += prefix + "runs spread: RSD " + FigureText(decision.rsdCounted, "%.2f") + " %";
    if (!decision.setAside.empty())
        text += " without the runs set aside, " + FigureText(decision.rsdAll, "%.2f") + " % with them";
    text += "; median " + Figure(m.median) + (decision.setAside.empty() ? "" : " of the counted runs") + ", " +
            FigureText(m.confidencePercent, "%.3g") + " % interval " + Figure(m.low) + " to " + Figure(m.high) +
            "\n";
    if (!decision.steady) text += prefix + UnsteadyAdvice(rule, interleaved) + "\n";
    return text;
}

std::string UnsteadyAdvice(const RunsRule& rule, bool interleaved) {
    // Suggests twice the maximum, and at least 20: 10 becomes 20, 15 becomes 30.
    const std::string more = "the machine's speed wandered: allow more runs (--runs=auto:" +
                             std::to_string(std::max(rule.maxRuns * 2, 20)) + ")";
    if (interleaved) return more + "; the sets are interleaved, so the wandering weighs on both alike";
    return more + ", or compare two configurations with their runs interleaved (--ab)";
}

std::string StoppedReason(const RunsRule& rule, int finished) {
    // The string_view is made a string first so that + can join the rest to it.
    return std::string(kStoppedReason) + " after " + std::to_string(finished) + " of " +
           (rule.untilSteady ? "at most " : "") + std::to_string(rule.maxRuns) + " runs";
}

}  // namespace instruments
