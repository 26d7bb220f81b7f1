/*
 * Runs PostgreSQL's own programs as child processes and gives a test a server reached through a
 * socket in a temporary directory. The first server constructed has initdb make a template data
 * directory; that one and those after it copy the template, start postgres on the copy and wait
 * until a connection opens. The programs start through one fork-and-exec helper, which drops root
 * for an ordinary account, so the directories they write to are handed to that account first. A
 * pid_ above zero marks a server that still has to be stopped and waited for.
 */
#include "tests/history/postgres_server.h"

#include "platform/database.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace testsupport {

namespace {

constexpr const char* kUser = "quorvel";
constexpr const char* kPort = "5432";  // names the socket's file; the directory is the test's own

// The server refuses to run as root: as root its programs run as the
// system's "postgres" user.
struct Account {
    uid_t uid = 0;
    gid_t gid = 0;
};
// Without root this is the caller's own account and no ownership changes. As root it falls back
// from postgres to nobody, then to the number 65534.
Account ServerAccount() {
    if (geteuid() != 0) return {geteuid(), getegid()};
    const passwd* user = getpwnam("postgres");
    if (!user) user = getpwnam("nobody");
    return user ? Account{user->pw_uid, user->pw_gid} : Account{65534, 65534};
}

// Starts a server program as the account, its output appended to log; its pid, 0 when it could not start.
pid_t Spawn(const std::vector<std::string>& args, const std::string& log) {
    const Account account = ServerAccount();
    const pid_t pid = fork();
    // The parent leaves here, with fork's -1 turned into the 0 that callers test for. What follows
    // runs in the child, which must end in execv or _exit and never return into the test.
    if (pid != 0) return pid < 0 ? 0 : pid;
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
    }
    // The order matters: once the user id is given up, the process may no longer change its
    // groups. Status 126 ends the child rather than let the program run as root.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(account.gid, account.gid, account.gid) != 0 ||
                           setresuid(account.uid, account.uid, account.uid) != 0))
        _exit(126);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

// A death by signal also counts as failure: SIGKILL, number 9, gives 128 + 9 = 137.
int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string MakeDirectory(const char* prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    // mkdtemp fills in the X's in place and makes the directory with mode 0700, so under root the
    // account could not enter it without the chown below.
    if (!mkdtemp(pattern.data())) return "";
    const Account account = ServerAccount();
    if (geteuid() == 0 && chown(pattern.c_str(), account.uid, account.gid) != 0) return "";
    return pattern;
}

// A directory removed when the test program ends.
struct RemovedAtExit {
    std::string path;
    ~RemovedAtExit() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

// The data directory made once per test program, copied for every server.
const std::string& Template() {
    // Removed by the static's destructor at a normal exit; a forked child that leaves by _exit
    // does not run it. After a failure the path stays empty, so the next call tries again and the
    // failed directory keeps its log.
    static RemovedAtExit made;
    if (!made.path.empty()) return made.path;
    made.path = [] {
        const std::string base = MakeDirectory("quorvel-pg-template-");
        if (base.empty()) return std::string();
        // The temporary stream closes at the end of this statement, so the password is on file
        // before initdb reads it.
        std::ofstream(base + "/password") << PostgresServer::Password() << "\n";
        const Account account = ServerAccount();
        if (geteuid() == 0 && chown((base + "/password").c_str(), account.uid, account.gid) != 0) return std::string();
        const pid_t pid = Spawn({std::string(QV_PG_BINDIR) + "/initdb", "-D", base + "/data", "-U", kUser,
                                 "--pwfile=" + base + "/password", "--auth-local=scram-sha-256", "--auth-host=reject",
                                 "-E", "UTF8", "--no-sync", "--no-instructions"},
                                base + "/initdb.log");
        if (pid == 0 || Wait(pid) != 0) {
            ADD_FAILURE() << "initdb failed: see " << base << "/initdb.log";
            return std::string();
        }
        return base;
    }();
    return made.path;
}

}  // namespace

PostgresServer::PostgresServer() {
    const std::string& from = Template();
    directory_ = MakeDirectory("quorvel-pg-");
    if (from.empty() || directory_.empty()) {
        ADD_FAILURE() << "the PostgreSQL server could not start: no data directory could be made";
        return;
    }
    // cp -a keeps the owner and the modes the server insists on.
    const pid_t copy = Spawn({"/bin/cp", "-a", from + "/data", directory_ + "/data"}, directory_ + "/copy.log");
    if (copy == 0 || Wait(copy) != 0) {
        ADD_FAILURE() << "the PostgreSQL server could not start: its data could not be copied (" << directory_ << ")";
        return;
    }
    if (!Start()) ADD_FAILURE() << "the PostgreSQL server could not start: see " << directory_ << "/server.log";
}

PostgresServer::~PostgresServer() {
    // The server must have ended before its directory is removed, since it writes there while it
    // runs.
    Stop(true);
    std::error_code ec;
    if (!directory_.empty()) std::filesystem::remove_all(directory_, ec);
}

bool PostgresServer::Start() {
    pid_ = Spawn({std::string(QV_PG_BINDIR) + "/postgres", "-D", directory_ + "/data", "-k", directory_, "-p", kPort,
                  "-c", "listen_addresses=", "-c", "fsync=off", "-c", "max_connections=20"},
                 directory_ + "/server.log");
    if (pid_ == 0) return false;
    // Ready once it takes a connection; a server that ends first has failed.
    for (int attempt = 0; attempt < 600; ++attempt) {
        std::string error;
        if (platform::Database* db = platform::OpenDatabase(Uri(), {}, error)) {
            platform::CloseDatabase(db);
            return true;
        }
        int status = 0;
        // The ended server has now been reaped, so its pid is forgotten: Stop would otherwise
        // signal a number the system may have given to another process.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    Stop(true);
    return false;
}

void PostgresServer::Stop(bool immediately) {
    if (pid_ <= 0) return;
    // SIGQUIT makes PostgreSQL quit without a clean shutdown and recover from its log at the next
    // start; SIGINT disconnects clients and shuts down in order.
    kill(pid_, immediately ? SIGQUIT : SIGINT);
    Wait(pid_);
    pid_ = 0;
}

std::string PostgresServer::UriWithPassword(const std::string& password) const {
    // The host is given as a parameter because libpq takes one that starts with a slash as a
    // socket directory. The password goes in unescaped, so it must hold no characters special to a
    // URI.
    return "postgresql://" + std::string(kUser) + ":" + password + "@/postgres?host=" + directory_ + "&port=" + kPort;
}

std::string PostgresServer::Uri() const { return UriWithPassword(Password()); }

}  // namespace testsupport
