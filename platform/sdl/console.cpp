#include "platform/console.h"

#include <csignal>

namespace platform {

// POSIX streams never translate line ends.
void UseBinaryStandardOutput() {}

void IgnoreBrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace platform
