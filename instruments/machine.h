// The machine a run is on and the asset pack it used, as the results file
// describes them: scores are comparable only on the same pack, and only
// read with the machine beside them.
#pragma once

#include "instruments/file_digest.h"
#include "instruments/results.h"

#include <string>

namespace instruments {

// Fills the program version, CPU model, logical cores, memory, kernel,
// distribution and the platform's drivers (once the window and the sound
// are open).
void DescribeMachine(RunDescription& run);

// Fills the pack's files and their digests (of the copies the run reads:
// the current directory's, the one beside the program or the installed one).
void DescribePack(RunDescription& run);

// Which pack the program reads, for --version: a line per file, its absolute
// path and SHA-256, or every place looked in when it is found nowhere.
std::string DescribePackFiles();

// The project's version and the commit it was built from, e.g. "1.0 (26100e6)".
std::string ProgramVersion();

}  // namespace instruments
