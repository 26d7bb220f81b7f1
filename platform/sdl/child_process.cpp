// Child processes with posix_spawn, on an environment built from this
// process's own.
#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

// Runs one program to its end and turns how it ended into a single number. The argument and
// environment strings are built first and stay in RunChild's locals, because the pointer arrays
// handed to posix_spawn point into them. Interrupts are ignored in the parent from just before the
// spawn until RunChild returns, and the child gets their default handling back.
extern char** environ;

namespace platform {

namespace {

// This process's environment with the assignments set over it, in the
// form execve takes.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& assignments) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) variables.emplace_back(*entry);
    for (const std::string& assignment : assignments) {
        // The name keeps its "=", so "PATH=/bin" replaces "PATH=/usr/bin" but leaves "PATHEXT=x"
        // alone. Of two assignments to one name, the later wins.
        const std::string name = assignment.substr(0, assignment.find('=') + 1);
        std::erase_if(variables, [&](const std::string& v) { return v.compare(0, name.size(), name) == 0; });
        variables.push_back(assignment);
    }
    return variables;
}

// The pointers borrow from `words`, which must outlive them and stay unchanged; the null at the
// end marks where the array stops.
std::vector<char*> Pointers(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Ctrl-C and Ctrl-\ reach the whole foreground group: the waiting parent
// lets the child alone answer them, as system() does.
struct IgnoredInterrupts {
    // The handling found at construction, put back by the destructor.
    struct sigaction interrupt {}, quit {};
    IgnoredInterrupts() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &interrupt);
        sigaction(SIGQUIT, &ignore, &quit);
    }
    ~IgnoredInterrupts() {
        sigaction(SIGINT, &interrupt, nullptr);
        sigaction(SIGQUIT, &quit, nullptr);
    }
    IgnoredInterrupts(const IgnoredInterrupts&) = delete;
    IgnoredInterrupts& operator=(const IgnoredInterrupts&) = delete;
};

}  // namespace

int RunChild(const ChildRun& child, std::string& error) {
    std::vector<std::string> words = {child.program};
    words.insert(words.end(), child.arguments.begin(), child.arguments.end());
    std::vector<std::string> variables = ChildEnvironment(child.environment);
    std::vector<char*> argv = Pointers(words), envp = Pointers(variables);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, child.errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child answers Ctrl-C in its own way, whatever the parent ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    // An ignored signal stays ignored across exec, so without this the child would inherit the
    // parent's SIG_IGN.
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    const IgnoredInterrupts whileItRuns;
    pid_t pid = 0;
    // The result is the error number itself, not errno. The program's path is used as given, with
    // no search of PATH.
    const int failed = posix_spawn(&pid, child.program.c_str(), &files, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        error = std::strerror(failed);
        return -1;
    }
    int status = 0;
    // A signal handled in the parent can interrupt the wait; the child is still running then, so
    // wait again.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) {
            error = std::strerror(errno);
            return -1;
        }
    // As shells report it: exit code 3 gives 3, death by SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace platform
