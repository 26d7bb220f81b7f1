// --ab as a user meets it: two configurations of short headless captures,
// each run a child process of the built program with its own options and
// environment, played A B B A; both results files, and their comparison.
#include "instruments/results.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using testsupport::RunQuorvel;

instruments::Results Read(const std::string& path) {
    instruments::Results results;
    std::string error;
    EXPECT_TRUE(instruments::ReadResultsFile(path, results, error)) << error;
    return results;
}

// Side B draws on Mesa's softpipe (its environment reaches its runs) at
// another mode, into a results file of its own whose name needs quoting.
TEST(Ab, TwoConfigurationsInterleavedEachRunAProcessOfItsOwn) {
    testsupport::ScratchDir dir;
    testsupport::CopyPack(QV_PACK_DIR);
    const auto run = RunQuorvel("--headless --capture=- --fps=1 --runs=2 --results=r.json --ab --mode=160x120x32 "
                                "\"GALLIUM_DRIVER=softpipe --mode=192x144x32 '--results=b side.json'\"");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // One line per run, in the order played.
    size_t at = 0;
    for (const char* label : {"A run 1: ", "B run 1: ", "B run 2: ", "A run 2: "}) {
        const size_t next = run.err.find(std::string("quorvel: ab: ") + label + "", at);
        ASSERT_NE(next, std::string::npos) << label << "\n" << run.err;
        EXPECT_NE(run.err.find(" frames per second over 198 frames; load ", next), std::string::npos) << run.err;
        at = next;
    }
    EXPECT_NE(run.err.find("\nresults: r-a.json written\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\nresults: b side.json written\n"), std::string::npos) << run.err;

    const instruments::Results a = Read("r-a.json"), b = Read("b side.json");
    ASSERT_EQ(a.runs.size(), 2u);
    ASSERT_EQ(b.runs.size(), 2u);
    EXPECT_EQ(a.run.width, 160);
    EXPECT_EQ(b.run.width, 192);
    EXPECT_NE(a.run.glRenderer.find("llvmpipe"), std::string::npos) << a.run.glRenderer;
    EXPECT_NE(b.run.glRenderer.find("softpipe"), std::string::npos) << b.run.glRenderer;
    EXPECT_EQ(b.run.commandLine.rfind("GALLIUM_DRIVER=softpipe ", 0), 0u) << b.run.commandLine;
    EXPECT_EQ(a.stopReason, "2 runs, as asked; each run a process of its own, interleaved with B's");
    for (const instruments::RunResults& r : a.runs) EXPECT_FALSE(r.before.utc.empty());
    // The comparison, saying how the sets were played, with every run's load.
    EXPECT_NE(run.out.find("The sets were interleaved, each run a process of its own: A B B A ([1] is A, [2] is B)\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\n[1] r-a.json: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n[2] b side.json: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n[2] and [1] were played at the same time"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("another renderer (softpipe"), std::string::npos) << run.out;
}

// A run that fails stops the sets: its own lines are shown with the run
// named, nothing is written, and the status is the run's.
TEST(Ab, ARunThatFailsStopsTheSetsAndSaysWhy) {
    testsupport::ScratchDir dir;
    testsupport::CopyPack(QV_PACK_DIR);
    std::ofstream("taken") << "a file, not a directory\n";
    const auto run = RunQuorvel("--headless --fps=1 --runs=2 --ab \"--mode=160x120x32 --capture=-\" "
                                "\"--mode=160x120x32 --capture=taken\"");
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("quorvel: ab: A run 1: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\nquorvel: ab: B run 1: capture: taken: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\nquorvel: ab: B run 1 ended with exit status 1: the sets are not played, nothing is written\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("A run 2"), std::string::npos) << run.err;
    EXPECT_TRUE(testsupport::ReadFile("ab-a.json").empty());
    EXPECT_EQ(run.out, "");
}

}  // namespace
