// The history's store on real SQLite files: every field of an entry kept,
// the schema made, migrated and refused, transactions that leave no half
// entry, two writers at once, and databases that are no history.
#include "instruments/history.h"
#include "instruments/history_store.h"
#include "tests/history/history_fixture.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using instruments::History;
using instruments::HistoryEntry;
using testsupport::SampleResults;

void Open(const std::string& name, History& history) {
    std::string error;
    ASSERT_TRUE(instruments::OpenHistory(name, true, history, error)) << error;
}

void Add(const std::string& name, const instruments::Results& results) {
    History history;
    Open(name, history);
    std::string error;
    int64_t id = 0;
    EXPECT_TRUE(instruments::AddEntry(history, results, "", "", id, error)) << error;
    instruments::CloseHistory(history);
}

bool Sql(History& history, const std::string& sql) {
    std::string error;
    const bool ok = platform::Execute(history.db, sql, error);
    EXPECT_TRUE(ok) << sql << ": " << error;
    return ok;
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `body` in a child process (as the user "nobody" when `unprivileged`
// and the test runs as root, who may write any file) and returns its exit
// status, 77 when it could not give up root; what it printed on standard
// error in `err`.
int InChild(const std::function<int()>& body, std::string& err, bool unprivileged = false) {
    int out[2];
    if (pipe(out) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        dup2(out[1], 2);
        constexpr uid_t kNobody = 65534;
        if (unprivileged && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
             setresuid(kNobody, kNobody, kNobody) != 0))
            _exit(77);
        const int status = body();
        std::fflush(stderr);
        _exit(status);
    }
    close(out[1]);
    char buffer[512];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) err.append(buffer, static_cast<size_t>(got));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(HistoryStore, KeepsEveryFieldOfAnEntry) {
    testsupport::ScratchDir dir;
    instruments::Results results = SampleResults({100, 112.5, 91.25});
    // Bytes that are not UTF-8, and a NUL, as a command line may hold them.
    results.run.commandLine = std::string("quorvel --results=caf\xE9.json \xF0\x9F\x8E\xB5 a") + '\0' + "b";
    results.runs[0].frameMs = {10, 20};
    results.runs[0].demoTimes = {0, 1};
    Add("h.db", results);
    Add("h.db", SampleResults({50}));

    const std::vector<HistoryEntry> entries = testsupport::HistoryEntries("h.db");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_LT(entries[0].id, entries[1].id);
    EXPECT_EQ(entries[0].source, "");
    ASSERT_EQ(entries[0].allFramesFps.size(), 3u);
    EXPECT_NEAR(entries[0].allFramesFps[0], 1000 * 2 / 30.0, 1e-9);  // frame times are not kept, their speed is
    EXPECT_EQ(entries[0].allFramesFps[1], 0);
    // Every field as a results file shows it, the text made UTF-8.
    instruments::Results expected = results;
    expected.run.commandLine = "quorvel --results=caf\xEF\xBF\xBD.json \xF0\x9F\x8E\xB5 a\xEF\xBF\xBD" "b";
    expected.runs[0].frameMs.clear();
    expected.runs[0].demoTimes.clear();
    EXPECT_EQ(instruments::FormatResultsJson(entries[0].results), instruments::FormatResultsJson(expected));
    EXPECT_EQ(instruments::FormatResultsJson(entries[1].results), instruments::FormatResultsJson(SampleResults({50})));
}

TEST(HistoryStore, MakesItsSchemaOnFirstUseAndRefusesANewerOne) {
    testsupport::ScratchDir dir;
    History history;
    std::string error;
    EXPECT_FALSE(instruments::OpenHistory("missing.db", false, history, error));
    EXPECT_EQ(error, "no such file");
    EXPECT_FALSE(std::filesystem::exists("missing.db"));  // a report makes no file

    Open("h.db", history);
    std::vector<platform::SqlRow> rows;
    ASSERT_TRUE(platform::Execute(history.db, "SELECT value FROM quorvel_meta WHERE key = 'schema'", {}, &rows, error));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<std::string>(rows[0][0]), std::to_string(instruments::kHistorySchema));
    Sql(history, "UPDATE quorvel_meta SET value = '" + std::to_string(instruments::kHistorySchema + 1) +
                     "' WHERE key = 'schema'");
    instruments::CloseHistory(history);
    EXPECT_FALSE(instruments::OpenHistory("h.db", true, history, error));
    EXPECT_EQ(error, "the history's schema is version " + std::to_string(instruments::kHistorySchema + 1) +
                         ", newer than this program's (" + std::to_string(instruments::kHistorySchema) +
                         "): a newer quorvel reads it");
}

// A history written by the program of schema 1 (before imports were kept):
// opened by this one, it is migrated forward with its entries, and takes
// imports.
TEST(HistoryStore, MigratesAnEarlierSchemaForward) {
    testsupport::ScratchDir dir;
    History old;
    std::string error;
    old.db = platform::OpenDatabase("h.db", {.create = true}, error);
    ASSERT_TRUE(old.db) << error;
    ASSERT_TRUE(instruments::MakeSchemaOfVersion(old, 1, error)) << error;
    int64_t id = 0;
    ASSERT_TRUE(instruments::AddEntry(old, SampleResults({100, 101}), "", "", id, error)) << error;
    std::vector<platform::SqlRow> rows;
    ASSERT_TRUE(platform::Execute(old.db, "SELECT name FROM sqlite_master WHERE name = 'quorvel_imports'", {}, &rows,
                                  error));
    EXPECT_TRUE(rows.empty());
    instruments::CloseHistory(old);

    ASSERT_TRUE(instruments::WriteResultsFile("a.json", SampleResults({90})));
    testing::internal::CaptureStdout();
    EXPECT_EQ(instruments::ImportIntoHistory("h.db", {"a.json"}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "quorvel: history: h.db: 1 imported, 0 imported before, 0 not imported\n");
    const std::vector<HistoryEntry> entries = testsupport::HistoryEntries("h.db");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].results.runs.size(), 2u);
    EXPECT_EQ(entries[0].results.runs[1].scenes[6].fps, 101 * 1.6);
    EXPECT_EQ(entries[1].source, "a.json");
}

// A history made before a field joined the results' tables lacks its
// column: a reader reads it as the field's default, and the next writer
// adds the column, so both entries read back.
TEST(HistoryStore, AHistoryOlderThanAFieldTakesItsColumn) {
    testsupport::ScratchDir dir;
    instruments::Results first = SampleResults({100});
    first.run.fixedStepFps = 0;  // the defaults the missing columns read as
    for (auto& scene : first.runs[0].scenes) scene.onePercentLowFps = 0;
    instruments::SummariseResults(first);
    Add("h.db", first);
    {
        History old;
        Open("h.db", old);
        Sql(old, "ALTER TABLE quorvel_results DROP COLUMN fixedStepFps");
        Sql(old, "ALTER TABLE quorvel_scenes DROP COLUMN fps1PercentLow");
        instruments::CloseHistory(old);
    }
    std::vector<HistoryEntry> entries = testsupport::HistoryEntries("h.db");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(instruments::FormatResultsJson(entries[0].results), instruments::FormatResultsJson(first));

    instruments::Results second = SampleResults({90});
    second.run.fixedStepFps = 30;
    second.runs[0].scenes[2].onePercentLowFps = 12.5;
    Add("h.db", second);
    entries = testsupport::HistoryEntries("h.db");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(instruments::FormatResultsJson(entries[0].results), instruments::FormatResultsJson(first));
    EXPECT_EQ(instruments::FormatResultsJson(entries[1].results), instruments::FormatResultsJson(second));
}

// Results files of both formats brought in once each, whatever the order
// or the repeats; a file that is none is named and counted.
TEST(HistoryStore, ImportsEachResultsFileOnce) {
    testsupport::ScratchDir dir;
    ASSERT_TRUE(instruments::WriteResultsFile("a.json", SampleResults({100, 104})));
    ASSERT_TRUE(instruments::WriteResultsFile("b.csv", SampleResults({80})));
    std::ofstream("c.json") << "{\"score\": ";
    std::filesystem::copy_file("a.json", "a-copy.json");  // the same bytes under another name
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(instruments::ImportIntoHistory("h.db", {"a.json", "b.csv", "c.json", "a.json", "a-copy.json", "d.json"}), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "quorvel: history: h.db: 2 imported, 2 imported before, 2 not imported\n");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("quorvel: history: c.json: not a results file ("), std::string::npos) << err;
    EXPECT_NE(err.find("quorvel: history: a.json: imported before, skipped\n"), std::string::npos) << err;
    EXPECT_NE(err.find("quorvel: history: a-copy.json: imported before, skipped\n"), std::string::npos) << err;
    EXPECT_NE(err.find("quorvel: history: d.json: No such file or directory\n"), std::string::npos) << err;

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(instruments::ImportIntoHistory("h.db", {"b.csv", "a.json"}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "quorvel: history: h.db: 0 imported, 2 imported before, 0 not imported\n");
    testing::internal::GetCapturedStderr();
    const std::vector<HistoryEntry> entries = testsupport::HistoryEntries("h.db");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].source, "a.json");
    EXPECT_EQ(entries[0].results.runs.size(), 2u);
    EXPECT_EQ(entries[1].source, "b.csv");
    EXPECT_EQ(entries[1].results.runs[0].score, 800);
}

// A statement that fails partway through an entry (here a trigger on the
// fourth scene of a run) leaves none of the entry behind.
TEST(HistoryStore, AFailedWriteLeavesNoHalfEntry) {
    testsupport::ScratchDir dir;
    Add("h.db", SampleResults({100}));
    History history;
    Open("h.db", history);
    Sql(history, "CREATE TRIGGER give_out BEFORE INSERT ON quorvel_scenes WHEN NEW.position = 3 "
                 "BEGIN SELECT RAISE(ABORT, 'the disk gave out'); END");
    std::string error;
    int64_t id = 0;
    EXPECT_FALSE(instruments::AddEntry(history, SampleResults({120, 130}), "", "", id, error));
    EXPECT_EQ(error, "the disk gave out");
    instruments::CloseHistory(history);
    const std::vector<HistoryEntry> entries = testsupport::HistoryEntries("h.db");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].results.runs.size(), 1u);
    EXPECT_EQ(entries[0].results.runs[0].scenes.size(), effects::kSceneCount);
    Open("h.db", history);
    std::vector<platform::SqlRow> rows;
    ASSERT_TRUE(platform::Execute(history.db, "SELECT count(*) FROM quorvel_scenes", {}, &rows, error));
    EXPECT_EQ(std::get<int64_t>(rows[0][0]), static_cast<int64_t>(effects::kSceneCount));
    instruments::CloseHistory(history);
}

// Two programs appending to one file at the same time: every entry lands.
TEST(HistoryStore, TwoWritersAtOnceBothLand) {
    testsupport::ScratchDir dir;
    Add("h.db", SampleResults({1}));  // the schema made before they start
    constexpr int kEach = 25;
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = fork();
        if (writers[w] == 0) {
            int failed = 0;
            for (int i = 0; i < kEach; ++i) failed += !instruments::AppendToHistory("h.db", SampleResults({10.0 * (w + 1)}));
            _exit(failed);
        }
    }
    for (pid_t writer : writers) {
        int status = 0;
        waitpid(writer, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const std::vector<HistoryEntry> entries = testsupport::HistoryEntries("h.db");
    EXPECT_EQ(entries.size(), 1u + 2 * kEach);
    int fromEach[2] = {};
    for (const HistoryEntry& entry : entries)
        for (int w = 0; w < 2; ++w) fromEach[w] += entry.results.runs[0].score == 100 * (w + 1);
    EXPECT_EQ(fromEach[0], kEach);
    EXPECT_EQ(fromEach[1], kEach);
}

// A history of three entries closed (its log folded in), and the file's size.
size_t MakeHistory(const std::string& name) {
    for (double fps : {100.0, 101.0, 99.0}) Add(name, SampleResults({fps, fps}));
    return std::filesystem::file_size(name);
}

// Files that are no history, or a damaged one: one line saying so, and the
// file as it was.
TEST(HistoryStore, DatabasesThatAreNoHistorySaySo) {
    testsupport::ScratchDir dir;
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        std::string line;
    } cases[] = {
        {"notes.txt", [](const std::string& n) { std::ofstream(n) << "shopping list\nmilk\n"; },
         "quorvel: history: notes.txt: file is not a database\n"},
        {"contacts.db",
         [](const std::string& n) {
             History other;
             std::string error;
             platform::Database* db = platform::OpenDatabase(n, {.create = true}, error);
             ASSERT_TRUE(db) << error;
             ASSERT_TRUE(platform::Execute(db, "CREATE TABLE contacts (name TEXT)", error)) << error;
             ASSERT_TRUE(platform::Execute(db, "CREATE TABLE calls (at TEXT)", error)) << error;
             platform::CloseDatabase(db);
         },
         "quorvel: history: contacts.db: is a database of another program, not a history (its tables: calls, "
         "contacts)\n"},
        {"truncated.db",
         [](const std::string& n) { std::filesystem::resize_file(n, MakeHistory(n) / 2); },
         "quorvel: history: truncated.db: the database is damaged ("},
        {"overwritten.db",
         [](const std::string& n) {
             const size_t pages = MakeHistory(n) / 4096;
             std::fstream file(n, std::ios::binary | std::ios::in | std::ios::out);
             file.seekp(static_cast<std::streamoff>(pages / 2 * 4096));  // a page of the tables, whole
             const std::string garbage(4096, '\x5a');
             file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
         },
         "quorvel: history: overwritten.db: the database is damaged ("},
        {"folder", [](const std::string& n) { std::filesystem::create_directory(n); },
         "quorvel: history: folder: is a directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(c.name);
        const bool directory = std::filesystem::is_directory(c.name);
        const std::string before = directory ? "" : Bytes(c.name);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(instruments::CheckHistory(c.name));
        EXPECT_FALSE(instruments::AppendToHistory(c.name, SampleResults({1})));
        const std::string err = testing::internal::GetCapturedStderr();
        const size_t firstLine = err.find('\n') + 1;
        EXPECT_EQ(err.substr(0, std::min(c.line.size(), firstLine)), c.line) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
        if (!directory) {
            EXPECT_TRUE(Bytes(c.name) == before);
        }
    }
}

// The disk fills while an entry is written (the file size limit stands for
// it: the system refuses the write as a full disk would): one line, and the
// history keeps its entries, undamaged.
TEST(HistoryStore, AFullDiskLeavesTheHistoryAsItWas) {
    testsupport::ScratchDir dir;
    MakeHistory("h.db");
    std::string err;
    const int status = InChild(
        [] {
            History history;
            std::string error;
            if (!instruments::OpenHistory("h.db", true, history, error)) return 2;
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{8192, 8192};
            setrlimit(RLIMIT_FSIZE, &limit);
            int64_t id = 0;
            const bool added =
                instruments::AddEntry(history, SampleResults(std::vector<double>(40, 100.0)), "", "", id, error);
            std::fprintf(stderr, "%s\n", error.c_str());
            instruments::CloseHistory(history);
            return added ? 1 : 0;
        },
        err);
    EXPECT_EQ(status, 0) << err;
    EXPECT_TRUE(err.rfind("database or disk is full", 0) == 0 || err.rfind("disk I/O error", 0) == 0) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    const std::vector<HistoryEntry> entries = testsupport::HistoryEntries("h.db");
    EXPECT_EQ(entries.size(), 3u);
    History history;
    Open("h.db", history);
    EXPECT_EQ(platform::DamageFound(history.db), "");
    instruments::CloseHistory(history);
}

// A history the user may only read: the check before a run says so, and
// the file keeps its entries. Root writes any file, so as root the check
// runs as the user "nobody".
TEST(HistoryStore, AHistoryThatMayNotBeWrittenSaysSo) {
    testsupport::ScratchDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    MakeHistory("h.db");
    ASSERT_EQ(chmod("h.db", 0444), 0);
    const std::string before = Bytes("h.db");
    std::string err;
    const int status = InChild(
        [] {
            const bool checked = instruments::CheckHistory("h.db");
            const bool added = instruments::AppendToHistory("h.db", SampleResults({1}));
            return checked || added ? 1 : 0;
        },
        err, true);
    ASSERT_NE(status, 77) << "could not give up root";
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(err, "quorvel: history: h.db: cannot be written: attempt to write a readonly database\n"
                   "quorvel: history: h.db: the run was not added: cannot be written: attempt to write a readonly "
                   "database\n");
    EXPECT_TRUE(Bytes("h.db") == before);
    EXPECT_EQ(testsupport::HistoryEntries("h.db").size(), 3u);
}

}  // namespace
