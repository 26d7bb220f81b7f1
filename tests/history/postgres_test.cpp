// The history in PostgreSQL, on a server the test starts itself (Unix
// socket only): entries kept whole, two writers at once, imports once, and
// servers that are not there, refuse, never answer or answer too slowly,
// each in one line that never shows the password.
#include "instruments/history.h"
#include "instruments/history_store.h"
#include "tests/history/history_fixture.h"
#include "tests/history/postgres_server.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace {

using instruments::History;
using instruments::HistoryEntry;
using testsupport::PostgresServer;
using testsupport::SampleResults;

// Appends one entry, then ten from each of two processes at once, then imports a file, and reads
// the whole history back to check the count, the first entry and the last.
TEST(PostgresHistory, KeepsEntriesAndTakesTwoWritersAtOnce) {
    testsupport::ScratchDir dir;
    PostgresServer server;
    ASSERT_TRUE(server.Running());
    instruments::Results results = SampleResults({100, 112.5});
    results.run.commandLine = "quorvel caf\xE9";  // not UTF-8: PostgreSQL would refuse it as it is
    ASSERT_TRUE(instruments::AppendToHistory(server.Uri(), results));
    constexpr int kEach = 10;
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = fork();
        // The child leaves by _exit so that it does not run the destructors it inherited, which
        // would stop the parent's server. Its status is the number of failed appends, at most 10,
        // so it fits an exit status.
        if (writers[w] == 0) {
            int failed = 0;
            for (int i = 0; i < kEach; ++i) failed += !instruments::AppendToHistory(server.Uri(), SampleResults({10.0 + w}));
            _exit(failed);
        }
    }
    // Both writers are waited for before the import, so the imported run is the last entry, as the
    // final check expects.
    for (pid_t writer : writers) {
        int status = 0;
        waitpid(writer, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    ASSERT_TRUE(instruments::WriteResultsFile("a.json", SampleResults({70})));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The same file is named twice in one call: the first adds a run, the second is recognised and
    // counted as imported before, and the call still succeeds.
    EXPECT_EQ(instruments::ImportIntoHistory(server.Uri(), {"a.json", "a.json"}), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find(": 1 imported, 1 imported before, 0 not imported\n"), std::string::npos) << out;
    EXPECT_EQ(out.find(PostgresServer::Password()), std::string::npos) << out;

    const std::vector<HistoryEntry> entries = testsupport::HistoryEntries(server.Uri());
    // One entry from the first append, 2 * 10 from the writers and one import: 22.
    ASSERT_EQ(entries.size(), 2u + 2 * kEach);
    instruments::Results expected = results;
    // The lone byte E9 comes back as U+FFFD, the replacement character, whose UTF-8 form is EF BF
    // BD.
    expected.run.commandLine = "quorvel caf\xEF\xBF\xBD";
    // Comparing the JSON text checks all the fields it writes at once, with no list of them here
    // to keep up to date.
    EXPECT_EQ(instruments::FormatResultsJson(entries[0].results), instruments::FormatResultsJson(expected));
    EXPECT_EQ(entries.back().source, "a.json");
}

// A socket that takes connections and never answers.
class SilentServer {
public:
    // The socket file bears the name libpq looks for in a host directory at port 5432. The kernel
    // completes connections into the listen queue without an accept, so a client connects and then
    // waits for a reply. The directory must exist already, and its path must fit in sun_path.
    explicit SilentServer(const std::string& directory) {
        socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = directory + "/.s.PGSQL.5432";
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        EXPECT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(socket_, 4), 0);
    }
    ~SilentServer() { close(socket_); }

private:
    int socket_ = -1;
};

// Each case: one line naming the history without its password, and no run
// added anywhere.
TEST(PostgresHistory, AServerThatIsNotThereRefusesOrNeverAnswersSaysSoInOneLine) {
    testsupport::ScratchDir dir;
    PostgresServer server;
    ASSERT_TRUE(server.Running());
    const std::string gone = dir.path() + "/no-server";
    std::filesystem::create_directory(gone);
    const std::string silent = dir.path() + "/silent";
    std::filesystem::create_directory(silent);
    SilentServer listener(silent);
    const struct {
        const char* name;
        std::string uri;
        std::string problem;
    } cases[] = {
        {"no server", "postgresql://quorvel:" + std::string(PostgresServer::Password()) + "@/postgres?host=" + gone,
         "No such file or directory"},
        {"a wrong password", server.UriWithPassword("wrong-Pa55"), "password authentication failed for user \"quorvel\""},
        {"a server that never answers",
         "postgresql://quorvel:" + std::string(PostgresServer::Password()) + "@/postgres?connect_timeout=2&host=" + silent,
         "timeout expired"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(instruments::CheckHistory(c.uri));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // line begins with the history's shown name.
        EXPECT_EQ(err.rfind("quorvel: history: " + platform::ShownDatabaseName(c.uri) + ": ", 0), 0u) << err;
        EXPECT_NE(err.find(c.problem), std::string::npos) << err;
        // The right and the wrong password share this ending, so one search covers both.
        EXPECT_EQ(err.find("Pa55"), std::string::npos) << err;
    }
}

// Another writer holds the history longer than the statement may wait:
// the append ends in one line and the history keeps what it had.
TEST(PostgresHistory, AServerThatAnswersTooSlowlyEndsTheStatement) {
    testsupport::ScratchDir dir;
    PostgresServer server;
    ASSERT_TRUE(server.Running());
    // This run is the one that must still be there, alone, after the refused append.
    ASSERT_TRUE(instruments::AppendToHistory(server.Uri(), SampleResults({100})));
    std::string error;
    platform::Database* holder = platform::OpenDatabase(server.Uri(), {}, error);
    ASSERT_TRUE(holder) << error;
    // This write is left open while the append below runs, so the append has to wait for it.
    ASSERT_TRUE(platform::BeginWrite(holder, error)) << error;
    // Decoded, the option reads -c statement_timeout=1000, in milliseconds. It applies to
    // connections made with this URI, so the holder and the final read keep the server's own
    // setting.
    const std::string impatient = server.Uri() + "&options=-c%20statement_timeout%3D1000";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(instruments::AppendToHistory(impatient, SampleResults({50})));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "quorvel: history: " + platform::ShownDatabaseName(impatient) +
                       ": the run was not added: ERROR:  canceling statement due to statement timeout\n");
    // Closing the connection ends the holder's open transaction, which PostgreSQL rolls back.
    platform::CloseDatabase(holder);
    const std::vector<HistoryEntry> entries = testsupport::HistoryEntries(server.Uri());
    ASSERT_EQ(entries.size(), 1u);
    // The fixture's score is ten times the frame rate: 100 gives 1000, while the refused run would
    // have had 500.
    EXPECT_EQ(entries[0].results.runs[0].score, 1000);
}

}  // namespace
