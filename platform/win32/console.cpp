#include "platform/console.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace platform {

// The C runtime would turn every "\n" into "\r\n" on a text-mode stream.
void UseBinaryStandardOutput() { _setmode(_fileno(stdout), _O_BINARY); }

// Windows has no SIGPIPE: a write to a closed pipe fails with an error.
void IgnoreBrokenPipe() {}

}  // namespace platform
