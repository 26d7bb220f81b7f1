// The asset pack's files as a run reads them: where they were found, their
// digests, the loose files read in place of the pack's members, and whether
// every member reads whole. Scores are comparable only on the same pack.
#pragma once

#include "instruments/results.h"

#include <string>
#include <vector>

namespace instruments {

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

// Before drawing references: every member of the pack must read whole and
// match its CRC-32 (pictures of a damaged pack would bless the damage).
// False after one line naming the damaged member.
bool PackIsIntact();

}  // namespace instruments
