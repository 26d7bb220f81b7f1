// The console streams as the program writes them.
#pragma once

namespace platform {

// Standard output takes the bytes as written (console lines end with CR LF
// themselves, and raw frames must pass unchanged).
void UseBinaryStandardOutput();
// A reader of standard output that goes away shows up as a write error
// instead of ending the program.
void IgnoreBrokenPipe();
// True when standard error is a terminal (where a line can be rewritten in place).
bool StandardErrorIsTerminal();

}  // namespace platform
