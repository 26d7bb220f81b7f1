// Child processes: the program started again with words and environment of
// its own (a run of --ab), and waited for. No shell stands between: the
// words reach the child as they are given.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct ChildRun {
    std::string program;                 // the executable's path
    std::vector<std::string> arguments;  // after the program's own name
    // "NAME=value" each, set over this process's environment (added, or in
    // place of a variable of that name).
    std::vector<std::string> environment;
    std::string errorPath;  // the child's standard error goes to this file; its standard output is thrown away
};

// Starts the child and waits for it. Its exit status, 128 + N after signal
// N; -1 with the reason in `error` when it could not be started. While it
// runs, a Ctrl-C on the console ends the child alone, so that the caller
// sees its status and can clean up after it.
int RunChild(const ChildRun& child, std::string& error);

}  // namespace platform
