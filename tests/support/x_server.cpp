/*
 * Starts an X server as a child process, learns its display number through a pipe, and stops the
 * child on destruction. The constructor reports failure only by leaving the display empty; the
 * process id is kept separately, so a child that started but never reported is still ended.
 */
#include "tests/support/x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

namespace {
constexpr int kReportFd = 3;   // where the server writes its display number
constexpr int kStartTimeoutMs = 30000;
}

XServer::XServer(const std::string& xvfb) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, report[1], kReportFd);   // dup2 clears close-on-exec
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    const std::string fd = std::to_string(kReportFd);
    std::vector<const char*> argv = {xvfb.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                                     "-nolisten", "tcp", "-noreset", nullptr};
    const int spawned = posix_spawn(&pid_, xvfb.c_str(), &files, nullptr, const_cast<char**>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&files);
    // With the parent's write end closed, a server that exits early gives end of file here instead
    // of a wait until the deadline.
    close(report[1]);
    if (spawned != 0) {
        // Zero keeps the destructor from signalling; kill with pid 0 would hit the caller's whole
        // process group.
        pid_ = 0;
        close(report[0]);
        return;
    }
    // The number comes as decimal digits and a newline once the server listens.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    while (number.empty() || number.back() != '\n') {
        // Recomputed for each byte, so the limit covers the whole number.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{report[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char c = 0;
        if (read(report[0], &c, 1) != 1) break;
        number += c;
    }
    close(report[0]);
    // Digits without the newline may be cut short, such as 1 from 12, so they are dropped.
    if (!number.empty() && number.back() == '\n') {
        number.pop_back();
        display_.assign(1, ':').append(number);
    }
}

XServer::~XServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // Reaps the child, so no zombie remains.
    waitpid(pid_, &status, 0);
}

}  // namespace testsupport
