// The machine a run is on and the asset pack it used, as the results file
// describes them: scores are comparable only on the same pack, and only
// read with the machine beside them.
#pragma once

#include "instruments/file_digest.h"
#include "instruments/results.h"

#include <string>

namespace instruments {

// Fills the program version, CPU model, logical cores, memory, kernel,
// distribution, SDL's drivers and the pack's digests (of the files in the
// current directory, where the run reads them).
void DescribeMachine(RunDescription& run);

// The project's version and the commit it was built from, e.g. "1.0 (26100e6)".
std::string ProgramVersion();

}  // namespace instruments
