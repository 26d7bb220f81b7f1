#include "platform/console.h"

#include <unistd.h>

#include <csignal>

namespace platform {

// POSIX streams never translate line ends.
void UseBinaryStandardOutput() {}

void IgnoreBrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace platform
