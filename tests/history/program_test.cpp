// The history as a user meets it through the program: a capture appended to
// an SQLite history and checked, the report and its page, and a PostgreSQL
// server that goes away while the run plays: the results file is still
// written, the history keeps its earlier runs, and the password is written
// nowhere.
#include "instruments/history.h"
#include "platform/database.h"
#include "tests/history/history_fixture.h"
#include "tests/history/postgres_server.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using testsupport::RunQuorvel;

const std::string kCapture = "--headless --mode=160x120x32 --capture=- --fps=1 ";

std::string Text(const std::string& path) {
    const auto bytes = testsupport::ReadFile(path);
    return {bytes.begin(), bytes.end()};
}

TEST(HistoryProgram, ARunIsAppendedCheckedAndReported) {
    testsupport::ScratchDir dir;
    testsupport::CopyPack(QV_PACK_DIR);
    for (int i = 0; i < 2; ++i) {
        const auto run = RunQuorvel(kCapture + "--results=r.json --history=h.db --history-check", "/dev/null");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The runs before the newest: too few to set it against.
        EXPECT_NE(run.err.find("quorvel: history: series 1: too few runs since the last change to check (5 at least): "
                               "all frames " + std::to_string(i) + ", star " + std::to_string(i) + ", "),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("\nquorvel: history: h.db: 1 series checked, nothing moved\n"), std::string::npos);
    }
    const auto report = RunQuorvel("--history-report=h.db --html=page/report.html");
    ASSERT_EQ(report.exitCode, 0) << report.err;
    EXPECT_EQ(report.out.substr(0, report.out.find('\n') + 1),
              "quorvel: history: h.db: 1 series, 2 runs in 2 entries (changes with p below 0.05 and of 3 % at least)\n");
    EXPECT_NE(report.out.find("\n  all frames: no change over 2 runs, median "), std::string::npos) << report.out;
    EXPECT_NE(Text("page/report.html").find("<h3>160x120x32 windowed"), std::string::npos);
    // What cannot be read: one line, status 1.
    const auto missing = RunQuorvel("--history-report=none.db");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "quorvel: history: none.db: no such file\n");
}

// The server is stopped once the run has begun (after the history was
// checked): the run plays on, its results file is written, the history is
// not, in one line, and the status says so. Started again, the server
// holds the run added before and nothing of the stopped one.
TEST(HistoryProgram, APostgresServerGoneMidRunKeepsTheResultsFileAndTheEarlierRuns) {
    testsupport::ScratchDir dir;
    testsupport::CopyPack(QV_PACK_DIR);
    testsupport::PostgresServer server;
    ASSERT_TRUE(server.Running());
    const auto first = RunQuorvel(kCapture + "--results=first.json '--history=" + server.Uri() + "'", "/dev/null");
    ASSERT_EQ(first.exitCode, 0) << first.err;

    testsupport::ProgramRun second;
    std::filesystem::remove("run.err");  // the first run's
    std::thread run([&] { second = RunQuorvel(kCapture + "--results=r.json '--history=" + server.Uri() + "'", "/dev/null"); });
    // "launching demo" comes after the outputs were checked, before the first frame.
    while (Text("run.err").find("launching demo") == std::string::npos && second.exitCode == -1)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    server.Stop(true);
    run.join();
    EXPECT_EQ(second.exitCode, 1) << second.err;
    const std::string shown = platform::ShownDatabaseName(server.Uri());
    EXPECT_NE(second.err.find("\nquorvel: history: " + shown + ": the run was not added: "), std::string::npos)
        << second.err;
    ASSERT_TRUE(std::filesystem::exists("r.json"));
    // The password stays out of the results files and the messages.
    for (const std::string& text : {Text("first.json"), Text("r.json"), first.err, second.err})
        EXPECT_EQ(text.find(testsupport::PostgresServer::Password()), std::string::npos);
    EXPECT_NE(Text("r.json").find(shown), std::string::npos);

    ASSERT_TRUE(server.Start());
    const auto report = RunQuorvel("'--history-report=" + server.Uri() + "'");
    EXPECT_EQ(report.exitCode, 0) << report.err;
    EXPECT_NE(report.out.find(": 1 series, 1 runs in 1 entries"), std::string::npos) << report.out;
}

}  // namespace
