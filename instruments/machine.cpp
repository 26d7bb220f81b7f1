#include "instruments/machine.h"

#include "core/data_files.h"
#include "instruments/machine_facts.h"
#include "instruments/version_info.h"

namespace instruments {

namespace {

constexpr const char* kPackName = "Quorvel.yip";
constexpr const char* kMusicName = "Quorvel.mp3";

// Where the run reads a data file from (absolute) and its digest; both empty
// when it is found nowhere, the digest alone when it cannot be read.
void DescribeDataFile(const char* name, std::string& path, std::string& sha256) {
    const core::DataFileLookup lookup = core::FindDataFile(name);
    path = lookup.path.empty() ? "" : core::AbsolutePath(lookup.path);
    sha256 = lookup.path.empty() ? "" : FileSha256(lookup.path);
}

}  // namespace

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
}

void DescribePack(RunDescription& run) {
    DescribeDataFile(kPackName, run.packPath, run.packSha256);
    DescribeDataFile(kMusicName, run.musicPath, run.musicSha256);
}

std::string DescribePackFiles() {
    std::string text;
    for (const char* name : {kPackName, kMusicName}) {
        std::string path, sha256;
        DescribeDataFile(name, path, sha256);
        if (path.empty()) text += std::string(name) + ": " + core::NotFoundText(core::FindDataFile(name)) + "\n";
        else text += std::string(name) + ": " + path + " (sha256 " + (sha256.empty() ? "unreadable" : sha256) + ")\n";
    }
    return text;
}

}  // namespace instruments
