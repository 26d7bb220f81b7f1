// The console streams as the program writes them.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Standard output takes the bytes as written (console lines end with CR LF
// themselves, and raw frames must pass unchanged).
void UseBinaryStandardOutput();
// A reader of standard output that goes away shows up as a write error
// instead of ending the program.
void IgnoreBrokenPipe();
// The command line's arguments, the program's name first, in UTF-8 as the
// program keeps all text (Windows gives them in UTF-16; the C runtime's
// argv holds them in the ANSI code page, which loses letters).
std::vector<std::string> CommandLineArguments(int argc, char** argv);
// A console window shows the program's UTF-8 text as such; bytes written
// to a file or a pipe are unchanged.
void UseUtf8Console();
// A console window made for this program alone (Windows opens one for a
// program started by a double click, and closes it when the program ends)
// asks for a key at exit, so that the last lines can be read; a console the
// program shares with a shell, output redirected, or a terminal of its own
// (Linux) end at once.
void KeepOwnConsoleAtExit();
// True when standard error is a terminal (where a line can be rewritten in place).
bool StandardErrorIsTerminal();
// True when standard output is a terminal (a console window), not a file,
// a pipe or a device such as /dev/null.
bool StandardOutputIsTerminal();

}  // namespace platform
