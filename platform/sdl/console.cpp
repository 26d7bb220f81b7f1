#include "platform/console.h"

#include <unistd.h>

#include <csignal>

namespace platform {

// POSIX streams never translate line ends.
void UseBinaryStandardOutput() {}

void IgnoreBrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }

std::vector<std::string> CommandLineArguments(int argc, char** argv) { return {argv, argv + argc}; }

// Terminals here take UTF-8 as it comes.
void UseUtf8Console() {}

// A terminal outlives the program: nothing to keep.
void KeepOwnConsoleAtExit() {}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

}  // namespace platform
