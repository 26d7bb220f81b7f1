#include "instruments/machine.h"

#include "instruments/machine_facts.h"
#include "instruments/version_info.h"

namespace instruments {

std::string ProgramVersion() {
    const std::string commit = kBuildCommit;
    return std::string(kProjectVersion) + (commit.empty() ? "" : " (" + commit + ")");
}

void DescribeMachine(RunDescription& run) {
    const MachineFacts facts = ReadMachineFacts();
    run.programVersion = ProgramVersion();
    run.cpuModel = facts.cpuModel;
    run.logicalCores = facts.logicalCores;
    run.memoryMiB = facts.memoryMiB;
    run.kernel = facts.kernel;
    run.distribution = facts.distribution;
    run.videoDriver = facts.videoDriver;
    run.audioDriver = facts.audioDriver;
    run.packSha256 = FileSha256("Quorvel.yip");
    run.musicSha256 = FileSha256("Quorvel.mp3");
}

}  // namespace instruments
