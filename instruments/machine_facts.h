// What the operating system says of the machine a run is on: the one place
// that reads uname, /proc and the like. A port puts its own version of
// machine_facts_*.cpp beside this one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace instruments {

struct MachineFacts {
    std::string cpuModel;
    int logicalCores = 0;
    int64_t memoryMiB = 0;
    std::string kernel;
    std::string distribution;
    std::string videoDriver;  // the platform's, once its video and audio are open
    std::string audioDriver;
};

MachineFacts ReadMachineFacts();

// What else ran on the machine around a run: the one-minute load average and
// the time the hypervisor gave the machine's processors to others (steal
// time, summed over the processors since boot). What the platform cannot
// tell stays empty.
struct MachineLoad {
    std::optional<double> loadAverage;
    std::optional<double> stealSeconds;
    std::string utc;  // when it was read, "2026-12-17T02:20:24Z"; empty in earlier files
};
MachineLoad ReadMachineLoad();

}  // namespace instruments
