// The program's console: its own lines end with CR LF. They go to standard
// output, or to standard error while standard output carries raw frames.
#pragma once

#include <cstdio>
#include <string_view>

namespace shell {

std::FILE* Console();
void SetConsole(std::FILE* stream);
// Writes text followed by CR LF and flushes.
void ConsoleLine(std::string_view text);

// --quiet: the console keeps the benchmark's own lines and standard error
// keeps errors; what a run tells besides (its figures, the files it wrote,
// its progress) is left out.
void SetQuiet(bool quiet);
bool Quiet();

}  // namespace shell
