// The console at the end of a run of the built program: the report's lines
// exactly, the scene table beside them on standard error, --quiet, and the
// closing lines of the files written ("replaced" where one was there).
#include "effects/scene_table.h"
#include "shell/benchmark.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::RunQuorvel;

// What the report's lines are, exactly, for the score the run printed.
std::string PartLines(const std::string& out) {
    const std::string before = "Benchmarking result : [";
    const size_t at = out.find(before);
    if (at == std::string::npos) return "no report";
    const int score = std::stoi(out.substr(at + before.size()));
    return "Quorvel - ombra!gearloft\r\n\r\nUsing SystemTimer for timing\r\n\r\nlaunching demo\r\n" +
           shell::FormatBenchmarkReport(score);
}

const std::string kCapture = "--headless --mode=160x120x32 --fps=1 --capture=frames --overwrite ";

// Standard output keeps the report's lines byte for byte; the table and
// the closing line follow on standard error, the second run's saying the
// file it wrote over was replaced.
TEST(Console, TheReportsLinesThenTheTableAndWhatWasWritten) {
    testsupport::ScratchDir dir;
    testsupport::CopyPack(QV_PACK_DIR);
    const auto first = RunQuorvel(kCapture + "--results=r.json");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, PartLines(first.out));
    const size_t table = first.err.find("scene              frames  frames per second  share of the score\n");
    ASSERT_NE(table, std::string::npos) << first.err;
    for (const effects::SceneRow& scene : effects::kScenes)
        EXPECT_NE(first.err.find("\n  " + std::string(scene.name) + " ", table), std::string::npos) << scene.name;
    // 198 grid frames are presented.
    EXPECT_NE(first.err.find("\n  all frames          198 ", table), std::string::npos) << first.err;
    EXPECT_NE(first.err.find("\nresults: r.json written\n", table), std::string::npos) << first.err;
    const auto second = RunQuorvel(kCapture + "--results=r.json");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(second.err.find("\nresults: r.json replaced\n"), std::string::npos) << second.err;
    EXPECT_EQ(second.err.find("results: r.json written"), std::string::npos) << second.err;
}

// --quiet: the report's lines alone on standard output, and on standard
// error nothing for runs that go well, an error where one goes wrong.
TEST(Console, QuietKeepsTheReportsLinesAndErrors) {
    testsupport::ScratchDir dir;
    testsupport::CopyPack(QV_PACK_DIR);
    const auto quiet = RunQuorvel(kCapture + "--runs=2 --results=r.json --quiet");
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    const std::string lines = PartLines(quiet.out);
    const size_t reportAt = lines.find("\r\nBenchmarking");
    EXPECT_EQ(quiet.out, lines + lines.substr(reportAt)) << quiet.out;  // the second run's report follows
    EXPECT_EQ(quiet.err, "");
    // r.json is a file now: no results file can be made inside it.
    const auto failing = RunQuorvel(kCapture + "--results=r.json/inside.json --quiet");
    EXPECT_EQ(failing.exitCode, 1);
    EXPECT_EQ(failing.out, "");
    EXPECT_NE(failing.err.find("quorvel: results: r.json/inside.json: Not a directory\n"), std::string::npos)
        << failing.err;
}

}  // namespace
