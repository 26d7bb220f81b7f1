// The report and the check read from a history made by the test: the
// series told apart, each change given with its run, levels and what else
// changed, and the newest run's move given its own exit status.
#include "instruments/history.h"
#include "instruments/history_store.h"
#include "tests/history/history_fixture.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using testsupport::SampleResults;

// Run k's time, an hour apart.
std::string Hour(int k) {
    char text[32];
    std::snprintf(text, sizeof text, "2026-02-%02dT%02d:00:00Z", 1 + k / 24, k % 24);
    return text;
}

// Entries of one run each: `fps` per run, a small pattern of noise on it.
void AddSeries(instruments::History& history, const std::vector<double>& fps, int firstHour, int width,
               const std::string& versionFrom = "", size_t from = 0) {
    for (size_t i = 0; i < fps.size(); ++i) {
        instruments::Results results = SampleResults({fps[i] * (1 + 0.004 * static_cast<double>(i * 7 % 5))}, "cpu A",
                                                     "llvmpipe", width);
        results.runs[0].before.utc = Hour(firstHour + static_cast<int>(i));
        results.runs[0].before.loadAverage = 0.5;
        if (!versionFrom.empty() && i >= from) {
            results.run.programVersion = versionFrom;
            results.runs[0].before.loadAverage = 7.25;  // and the machine got busy
        }
        std::string error;
        int64_t id = 0;
        ASSERT_TRUE(instruments::AddEntry(history, results, "", "", id, error)) << error;
    }
}

std::vector<double> Levels(std::initializer_list<std::pair<size_t, double>> parts) {
    std::vector<double> values;
    for (const auto& [count, level] : parts) values.insert(values.end(), count, level);
    return values;
}

void MakeHistory(const std::vector<double>& first, const std::string& version = "", size_t from = 0) {
    instruments::History history;
    std::string error;
    ASSERT_TRUE(instruments::OpenHistory("h.db", true, history, error)) << error;
    AddSeries(history, first, 0, 640, version, from);
    AddSeries(history, Levels({{12, 50}}), 100, 800);  // a second mode, flat, interleaved in time
    instruments::CloseHistory(history);
}

TEST(HistoryReport, GivesEachChangeWithItsRunAndWhatElseChanged) {
    testsupport::ScratchDir dir;
    MakeHistory(Levels({{20, 100}, {20, 120}}), "1.1 (def5678)", 20);
    testing::internal::CaptureStdout();
    EXPECT_EQ(instruments::ReportHistory("h.db", {}), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.substr(0, out.find('\n') + 1),
              "quorvel: history: h.db: 2 series, 52 runs in 52 entries (changes with p below 0.05 and of 3 % at "
              "least)\n");
    EXPECT_NE(out.find("\nseries 1: cpu A (15 cores, 24000 MiB), Mesa llvmpipe, 640x480x32 full screen, pack "
                       "aaaaaaaaaaaa, system millisecond timer: 40 runs, 2026-02-01T00:00:00Z to 2026-02-02T15:00:00Z\n"),
              std::string::npos)
        << out;
    // The score follows the first scene: 1000 and 1200 quorvelPoints, each
    // value 0, 0.4, ... 1.6 % above, four times in 20 runs: the median is
    // 0.8 % above and the ranks 5 and 16 around it are 0.4 and 1.2 %.
    EXPECT_NE(out.find("\n  score: changed at run 21 of 40 (2026-02-01T20:00:00Z, version 1.1 (def5678)): 1008 (1004 "
                       "to 1012, 20 runs) -> 1209 (1204 to 1214, 20 runs) quorvelPoints, ratio 1.199, p = 0.005; also "
                       "changed: program version 1.0 (abc1234) -> 1.1 (def5678); load average 0.5 -> 7.2\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\n  city: changed at run 21 of 40"), std::string::npos) << out;
    EXPECT_NE(out.find("\nseries 2: cpu A (15 cores, 24000 MiB), Mesa llvmpipe, 800x600x32 full screen"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\n  star: no change over 12 runs, median 50.4 frames per second\n"), std::string::npos) << out;
}

// The newest run against the runs since the last change: a drop past the
// minimum moves (status 3), the same run within the noise does not, and a
// history shorter than a segment is too short to say.
TEST(HistoryReport, TheCheckEndsWithItsOwnStatusWhenTheNewestRunMoved) {
    const struct {
        const char* name;
        std::vector<double> fps;
        int status;
        const char* line;
    } cases[] = {
        {"a drop of 20 %", Levels({{30, 100}, {1, 80}}), instruments::kHistoryMovedStatus,
         "quorvel: history: series 1: score moved: the newest run (2026-02-02T06:00:00Z, version 1.0 (abc1234)) 800 "
         "quorvelPoints against a median of 1008 (1004 to 1012, 30 runs) since the last change, ratio 0.794, p < 0.0001\n"},
        {"within the noise", Levels({{30, 100}, {1, 100.4}}), 0, "quorvel: history: h.db: 2 series checked, nothing moved\n"},
        // The step 10 runs back is the level now: only a move from it counts.
        {"after an earlier step", Levels({{20, 100}, {10, 120}, {1, 120}}), 0,
         "quorvel: history: h.db: 2 series checked, nothing moved\n"},
        {"too few runs", Levels({{3, 100}, {1, 50}}), 0,
         "quorvel: history: series 1: too few runs since the last change to check (5 at least): score 3, star 3, "
         "lens 3, "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScratchDir dir;
        MakeHistory(c.fps);
        testing::internal::CaptureStdout();
        EXPECT_EQ(instruments::CheckHistoryRuns("h.db", {}, false), c.status);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
    }
}

// A history is any file handed over: its texts reach the console escaped,
// and each figure takes a run's last value of a name, or none.
TEST(HistoryReport, TextsAreEscapedAndEachRunGivesEachFigureOneValue) {
    testsupport::ScratchDir dir;
    instruments::Results results = SampleResults({100, 200}, "cpu A", "llvm\x1b]0;title\apipe");
    std::vector<instruments::SceneResult>& first = results.runs[0].scenes;
    first.push_back(first[0]);
    first.back().fps = 77;  // star again: this value counts
    first.push_back(first[1]);
    first.back().name = "\x1b[2Jevil";
    first.back().fps = 40;
    std::vector<instruments::SceneResult>& second = results.runs[1].scenes;
    second.erase(second.begin() + 1);  // no lens
    {
        instruments::History history;
        std::string error;
        int64_t id = 0;
        ASSERT_TRUE(instruments::OpenHistory("h.db", true, history, error)) << error;
        ASSERT_TRUE(instruments::AddEntry(history, results, "", "", id, error)) << error;
        instruments::CloseHistory(history);
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(instruments::ReportHistory("h.db", {}), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
    for (const char* line : {", Mesa llvm\\x1b]0;title\\x07pipe, 640x480x32 full screen",
                             "\n  star: no change over 2 runs, median 138.5 frames per second\n",
                             "\n  lens: no change over 1 runs, median 110 frames per second\n",
                             "\n  tunnel: no change over 2 runs, median 195 frames per second\n",
                             "\n  \\x1b[2Jevil: no change over 1 runs, median 40 frames per second\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

TEST(HistoryReport, AHistoryThatCannotBeReadSaysSo) {
    testsupport::ScratchDir dir;
    testing::internal::CaptureStderr();
    EXPECT_EQ(instruments::ReportHistory("missing.db", {}), 1);
    EXPECT_EQ(instruments::CheckHistoryRuns("missing.db", {}, false), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "quorvel: history: missing.db: no such file\nquorvel: history: missing.db: no such file\n");
}

}  // namespace
