#include "instruments/machine.h"

#include "archive/archive.h"
#include "audio/music.h"
#include "core/data_files.h"
#include "instruments/version_info.h"
#include "platform/machine_facts.h"
#include "platform/window.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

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
    const platform::MachineFacts facts = platform::ReadMachineFacts();
    run.programVersion = ProgramVersion();
    run.cpuModel = facts.cpuModel;
    run.logicalCores = facts.logicalCores;
    run.memoryMiB = facts.memoryMiB;
    run.kernel = facts.kernel;
    run.distribution = facts.distribution;
    run.videoDriver = platform::VideoDriverName();
    run.audioDriver = audio::MusicDriverName();
}

void DescribePack(RunDescription& run) {
    DescribeDataFile(kPackName, run.packPath, run.packSha256);
    DescribeDataFile(kMusicName, run.musicPath, run.musicSha256);
}

std::vector<LooseFile> DescribeLooseFiles(const std::vector<std::string>& names) {
    std::vector<LooseFile> files;
    for (const std::string& name : names) {
        std::error_code error;
        const auto bytes = std::filesystem::file_size(name, error);
        files.push_back({name, error ? 0 : static_cast<int64_t>(bytes), FileSha256(name)});
    }
    return files;
}

MachineLoad MachineLoadNow() {
    const platform::MachineLoadFigures figures = platform::ReadMachineLoad();
    MachineLoad load;
    load.loadAverage = figures.loadAverage;
    load.stealSeconds = figures.stealSeconds;
    const std::time_t now = std::time(nullptr);
    if (const std::tm* utc = std::gmtime(&now)) {
        char text[32];
        if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", utc) > 0) load.utc = text;
    }
    return load;
}

std::optional<int64_t> UtcSeconds(const std::string& utc) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char zone = 0;
    if (std::sscanf(utc.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &year, &month, &day, &hour, &minute, &second, &zone) != 7 ||
        zone != 'Z' || month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    // Days since 1970-01-01 of the proleptic Gregorian calendar, years
    // counted from March so that the leap day comes last.
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const int64_t days = static_cast<int64_t>(era) * 146097 + dayOfEra - 719468;
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

std::string DescribePackFiles() {
    std::string text;
    for (const char* name : {kPackName, kMusicName}) {
        std::string path, sha256;
        DescribeDataFile(name, path, sha256);
        if (path.empty()) text += std::string(name) + ": " + core::NotFoundText(core::FindDataFile(name)) + "\n";
        else text += std::string(name) + ": " + path + " (sha256 " + (sha256.empty() ? "unreadable" : sha256) + ")\n";
    }
    // Loose files that would take the place of the pack's members.
    const core::DataFileLookup pack = core::FindDataFile(kPackName);
    const archive::ZipArchive* zip = pack.path.empty() ? nullptr : archive::OpenArchive(pack.path.c_str());
    if (!zip) return text;
    std::vector<std::string> loose;
    for (size_t k = 0; k < archive::MemberCount(*zip); ++k) {
        const std::string name = archive::MemberName(*zip, k);
        if (archive::IsLooseFileCandidate(name.c_str())) loose.push_back(name);
    }
    archive::CloseAllArchives();
    for (const LooseFile& f : DescribeLooseFiles(loose))
        text += f.name + ": " + core::AbsolutePath(f.name) + " (" + std::to_string(f.bytes) + " bytes, sha256 " +
                (f.sha256.empty() ? "unreadable" : f.sha256) + "), a loose file read in place of the pack's member\n";
    return text;
}

}  // namespace instruments
