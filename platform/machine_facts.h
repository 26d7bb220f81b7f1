// What the operating system says of the machine a run is on: the one place
// that reads uname, /proc, the registry and the like.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct MachineFacts {
    std::string cpuModel;
    int logicalCores = 0;
    int64_t memoryMiB = 0;
    std::string kernel;
    std::string distribution;
};

MachineFacts ReadMachineFacts();

// What else ran on the machine: the one-minute load average and the time the
// hypervisor gave the machine's processors to others (steal time, summed over
// the processors since boot). What the system cannot tell stays empty.
struct MachineLoadFigures {
    std::optional<double> loadAverage;
    std::optional<double> stealSeconds;
};
MachineLoadFigures ReadMachineLoad();

}  // namespace platform
