// The runs rule on recorded series of runs: which runs --runs=auto sets
// aside as outlying, when it stops, the interval of the median, and the
// words it prints; and the marks a results file keeps of the runs set aside.
#include "instruments/results.h"
#include "instruments/runs_rule.h"
#include "shell/run_plan.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using instruments::RunsRule;

const RunsRule kAuto{10, true, 2.5};

std::vector<size_t> SetAsideOf(const instruments::RunsDecision& decision) {
    std::vector<size_t> runs;
    for (const instruments::SetAsideRun& run : decision.setAside) runs.push_back(run.run);
    return runs;
}

// Series of scores as runs gave them, and what the rule makes of each.
TEST(RunsRule, SetsAsideDisturbedRunsAndJudgesTheOthers) {
    struct Case {
        const char* what;
        RunsRule rule;
        std::vector<double> figures;
        std::vector<size_t> setAside;
        const char* reason;  // nullptr: another run
    };
    const Case cases[] = {
        // The series of the report: one run on an idle machine, one beside a busy moment.
        {"issue series", kAuto, {3715, 1862, 1859, 1873, 2052}, {0, 4},
         "steady: RSD 0.40 % below 2.5 % after 5 runs, 3 counted"},
        // Three runs, one far: the two others are too few to call steady.
        {"one far of three", kAuto, {3715, 1862, 1859}, {0}, nullptr},
        {"one far of four", kAuto, {3715, 1862, 1859, 1873}, {0}, "steady: RSD 0.40 % below 2.5 % after 4 runs, 3 counted"},
        // Far on both sides.
        {"high and low", kAuto, {1000, 1500, 1010, 500, 1005}, {1, 3},
         "steady: RSD 0.50 % below 2.5 % after 5 runs, 3 counted"},
        // Within the band of the median: the tight others do not make 1010 a disturbance.
        {"close in the band", kAuto, {1000, 1001, 1000, 1002, 1010}, {}, "steady: RSD 0.42 % below 2.5 % after 5 runs"},
        // Most runs on the median exactly: the one off it beyond the band is set aside.
        {"most on the median", kAuto, {100, 100, 100, 100, 110}, {4}, "steady: RSD 0.00 % below 2.5 % after 5 runs, 4 counted"},
        // Half the runs moved: no median stands for the undisturbed ones, nothing is set aside.
        {"half moved", kAuto, {1000, 1002, 1001, 2000, 2001, 2002}, {}, nullptr},
        // The most runs reached with too few counted.
        {"too few counted", RunsRule{3, true, 2.5}, {100, 100.5, 150}, {2},
         "not steady: RSD 0.35 % after 3 runs, 2 counted (3 needed), the most allowed"},
        {"steady plainly", kAuto, {100, 101, 102}, {}, "steady: RSD 0.99 % below 2.5 % after 3 runs"},
        // A fixed number of runs is played and counted as asked.
        {"fixed", RunsRule{5, false, 2.5}, {3715, 1862, 1859, 1873, 2052}, {}, "5 runs, as asked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const instruments::RunsDecision decision = instruments::DecideRuns(c.rule, c.figures);
        EXPECT_EQ(SetAsideOf(decision), c.setAside);
        EXPECT_EQ(decision.another ? "another run" : decision.reason, c.reason ? c.reason : "another run");
    }
}

// The k-th lowest to the k-th highest figure, k the largest that still
// holds the median 95 % of the time (worked from the binomial), else the
// extremes with what they hold.
TEST(RunsRule, TheMediansIntervalComesFromOrderStatistics) {
    struct Case {
        std::vector<double> figures;
        double median, low, high, confidence;
    };
    const Case cases[] = {
        {{30, 10, 20}, 20, 10, 30, 75.0},                          // 1 - 2 / 8
        {{4, 1, 3, 2}, 2.5, 1, 4, 87.5},                           // 1 - 2 / 16
        {{6, 1, 5, 2, 4, 3}, 3.5, 1, 6, 96.875},                   // 1 - 2 / 64
        {{10, 1, 9, 2, 8, 3, 7, 4, 6, 5}, 5.5, 2, 9, 97.8515625},  // 1 - 2 * 11 / 1024: the second from each end
    };
    for (const Case& c : cases) {
        const instruments::MedianInterval m = instruments::IntervalOfMedian(c.figures);
        EXPECT_DOUBLE_EQ(m.median, c.median);
        EXPECT_DOUBLE_EQ(m.low, c.low);
        EXPECT_DOUBLE_EQ(m.high, c.high);
        EXPECT_NEAR(m.confidencePercent, c.confidence, 1e-9) << c.figures.size();
    }
}

TEST(RunsRule, SaysWhatItDecidedInWordsAUserCanActOn) {
    const std::vector<double> issue = {3715, 1862, 1859, 1873, 2052};
    EXPECT_EQ(instruments::DecisionLines(kAuto, instruments::DecideRuns(kAuto, issue), "quorvel: ", "the score"),
              "quorvel: runs stopped: steady: RSD 0.40 % below 2.5 % after 5 runs, 3 counted (the score)\n"
              "quorvel: runs set aside: run 1 (3715: 98.3 % above the median 1873, 88.7 MADs from it), run 5 (2052: "
              "9.6 % above the median 1873, 8.6 MADs from it); a run counts as disturbed beyond 3.5 MADs (median "
              "absolute deviations) and 2.5 % from the median\n"
              "quorvel: runs spread: RSD 0.40 % without the runs set aside, 35.68 % with them; median 1862 of the "
              "counted runs, 75 % interval 1859 to 1873\n");
    const RunsRule three{3, true, 1.0};
    EXPECT_EQ(instruments::DecisionLines(three, instruments::DecideRuns(three, {100, 102, 98}), "A: ", "the score"),
              "A: runs stopped: not steady: RSD 2.00 % after 3 runs, the most allowed (the score)\n"
              "A: runs spread: RSD 2.00 %; median 100, 75 % interval 98 to 102\n"
              "A: the machine's speed wandered: allow more runs (--runs=auto:20), or compare two configurations "
              "with their runs interleaved (--ab)\n");
    // Sets already interleaved (--ab) are told only to play more runs.
    EXPECT_EQ(instruments::UnsteadyAdvice(three, true),
              "the machine's speed wandered: allow more runs (--runs=auto:20); the sets are interleaved, so the "
              "wandering weighs on both alike");
    // A fixed number of runs decides nothing worth a line.
    EXPECT_EQ(instruments::DecisionLines(RunsRule{3, false, 2.5},
                                         instruments::DecideRuns(RunsRule{3, false, 2.5}, {1, 2, 3}), "", "the score"),
              "");
}

// Runs set aside stay in the file, marked with why, in both formats; the
// summary, the median run and the runs line are the counted runs'.
TEST(RunsRule, ResultsFilesKeepTheRunsSetAsideMarked) {
    testsupport::ScratchDir dir;
    instruments::Results results;
    results.run.width = 640;
    results.run.height = 480;
    results.run.colourBits = 32;
    results.run.clockSource = "system millisecond timer";
    const int scores[] = {3715, 1862, 1859, 1873, 2052};
    for (int score : scores) {
        instruments::RunResults run;
        run.score = score;
        run.scenes = {{.name = "star", .frames = score, .fps = score / 10.0}};
        results.runs.push_back(run);
    }
    results.runs[0].setAside = "3715: 98.3 % above the median 1873, \"far\"";
    results.runs[4].setAside = "2052: 9.6 % above the median 1873";
    instruments::SummariseResults(results);
    EXPECT_EQ(results.medianRun, 1u);  // 1862, the middle of 1859, 1862, 1873
    EXPECT_EQ(instruments::RunsLine(results),
              "quorvel: 5 runs: median 1862 quorvelPoints (min 1859, max 1873, spread 0.8 %) of the 3 counted; set "
              "aside: run 1, run 5");
    EXPECT_EQ(instruments::DescribeRuns(results.runs).score.n, 3);
    for (const char* name : {"r.json", "r.csv"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(instruments::WriteResultsFile(name, results));
        instruments::Results read;
        std::string error;
        ASSERT_TRUE(instruments::ReadResultsFile(name, read, error)) << error;
        ASSERT_EQ(read.runs.size(), 5u);
        for (size_t r = 0; r < 5; ++r) EXPECT_EQ(read.runs[r].setAside, results.runs[r].setAside) << r;
        EXPECT_EQ(read.medianRun, 1u);
        EXPECT_EQ(read.summary.min, 1859);
        EXPECT_EQ(read.summary.max, 1873);
    }
}

}  // namespace
