// The machine a run is on and the asset pack it used, as the results file
// describes them: scores are comparable only on the same pack, and only
// read with the machine beside them.
#pragma once

#include "instruments/file_digest.h"
#include "instruments/results.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace instruments {

// Fills the program version, CPU model, logical cores, memory, kernel,
// distribution and the platform's drivers (once the window and the sound
// are open).
void DescribeMachine(RunDescription& run);

// Fills the pack's files and their digests (of the copies the run reads:
// the current directory's, the one beside the program or the installed one).
void DescribePack(RunDescription& run);

// Which pack the program reads, for --version: a line per file, its absolute
// path and SHA-256, or every place looked in when it is found nowhere; then
// a line per loose file of the current directory that would be read in
// place of one of the pack's members, with its size and SHA-256.
std::string DescribePackFiles();

// The loose files of these names in the current directory, with their sizes
// and digests.
std::vector<LooseFile> DescribeLooseFiles(const std::vector<std::string>& names);

// The machine's load now, with the time (UTC) it was read.
MachineLoad MachineLoadNow();
// "2026-12-17T02:20:24Z" as seconds since 1970 (UTC); nothing for other text.
std::optional<int64_t> UtcSeconds(const std::string& utc);

// The project's version and the commit it was built from, e.g. "1.0 (26100e6)".
std::string ProgramVersion();

}  // namespace instruments
