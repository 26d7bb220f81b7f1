// The machine a run is on, as the results file describes it: scores are
// read with the machine beside them.
#pragma once

#include "instruments/results.h"

#include <cstdint>
#include <optional>
#include <string>

namespace instruments {

// Fills the program version, CPU model, logical cores, memory, kernel,
// distribution and the platform's drivers (once the window and the sound
// are open).
void DescribeMachine(RunDescription& run);

// The machine's load now, with the time (UTC) it was read.
MachineLoad MachineLoadNow();
// "2026-12-17T02:20:24Z" as seconds since 1970 (UTC); nothing for other text.
std::optional<int64_t> UtcSeconds(const std::string& utc);

// The project's version and the commit it was built from, e.g. "1.0 (26100e6)".
std::string ProgramVersion();

}  // namespace instruments
