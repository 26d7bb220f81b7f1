/*
 * Gathers what identifies a run's machine and data: processor, memory, system, SDL drivers, and
 * the path and SHA-256 of the pack and music files. DescribeMachine fills a whole RunDescription,
 * while DescribePackFiles gives the data files alone as text. A text lookup that fails yields an
 * empty string instead of stopping the run. SDL names a driver only while its subsystem is
 * initialised, so DescribeMachine has to run between SDL's start-up and its shutdown to record
 * them.
 */
#include "shell/machine.h"

#include "core/data_files.h"
#include "core/regular_file.h"
#include "shell/version_info.h"

#include <SDL2/SDL.h>
#include <openssl/evp.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

namespace shell {

namespace {

constexpr const char* kPackName = "Quorvel.yip";
constexpr const char* kMusicName = "Quorvel.mp3";

// The value after "key" and a colon (cpuinfo) or an equals sign (os-release)
// on the first line that starts with it, without quotes.
std::string FirstValue(const char* path, const std::string& key, char separator) {
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        // This is only a prefix match, so longer keys pass too; the separator test below rejects
        // them. With the key Model, a line starting with Models stops at the s.
        if (line.rfind(key, 0) != 0) continue;
        // Blanks may stand before the separator, as cpuinfo pads its keys with tabs.
        size_t at = line.find_first_not_of(" \t", key.size());
        if (at == std::string::npos || line[at] != separator) continue;
        at = line.find_first_not_of(" \t", at + 1);
        std::string value = at == std::string::npos ? "" : line.substr(at);
        // The size test keeps a single quote character from counting as both ends of a pair.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        return value;
    }
    return "";
}

std::string CpuModel() {
    // Which key cpuinfo has depends on the architecture. The first one with a non-empty value
    // wins, and uname's machine name is the last resort.
    for (const char* key : {"model name", "Model", "Hardware", "cpu model"}) {
        const std::string model = FirstValue("/proc/cpuinfo", key, ':');
        if (!model.empty()) return model;
    }
    utsname name{};
    return uname(&name) == 0 ? name.machine : "";
}

int64_t MemoryMiB() {
    long kb = 0;
    // The conversion stops at the unit: "16384000 kB" gives 16384000 / 1024 = 16000. An empty
    // value converts nothing and gives 0.
    return std::sscanf(FirstValue("/proc/meminfo", "MemTotal", ':').c_str(), "%ld", &kb) == 1 ? kb / 1024 : 0;
}

std::string Kernel() {
    utsname name{};
    if (uname(&name) != 0) return "";
    return std::string(name.sysname) + " " + name.release + " " + name.machine;
}

// SDL returns null when no driver is initialised, and a std::string must not be built from null.
std::string Text(const char* text) { return text ? text : ""; }

// SHA-256 of what is left to read on fd, in lower-case hex; empty on failure.
std::string Sha256Of(int fd) {
    // The unique_ptr frees the context on the early returns as well.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return "";
    // Reading in blocks of 65536 bytes keeps memory use the same whatever the file's size.
    std::vector<char> block(1 << 16);
    for (;;) {
        const ssize_t got = read(fd, block.data(), block.size());
        // A signal can interrupt read before it delivers a byte; that is no failure, so the read
        // is repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return "";
        if (got == 0) break;
        if (EVP_DigestUpdate(context.get(), block.data(), static_cast<size_t>(got)) != 1) return "";
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return "";
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

}  // namespace

std::string ProgramVersion() {
    const std::string commit = kBuildCommit;
    return std::string(kProjectVersion) + (commit.empty() ? "" : " (" + commit + ")");
}

std::string FileSha256(const std::string& path) {
    // Only a regular file: a pipe of that name must not hold the run up.
    struct stat info {};
    const int fd = core::OpenRegularFile(path.c_str(), info);
    if (fd < 0) return "";
    const std::string digest = Sha256Of(fd);
    // Sha256Of leaves the descriptor open on success and failure alike, so this one close covers
    // both.
    close(fd);
    return digest;
}

namespace {

// Where the run reads a data file from (absolute) and its digest; both empty
// when it is found nowhere, the digest alone when it cannot be read.
void DescribeDataFile(const char* name, std::string& path, std::string& sha256) {
    const core::DataFileLookup lookup = core::FindDataFile(name);
    path = lookup.path.empty() ? "" : core::AbsolutePath(lookup.path);
    sha256 = lookup.path.empty() ? "" : FileSha256(lookup.path);
}

}  // namespace

void DescribeMachine(RunDescription& run) {
    run.programVersion = ProgramVersion();
    run.cpuModel = CpuModel();
    run.logicalCores = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    run.memoryMiB = MemoryMiB();
    run.kernel = Kernel();
    run.distribution = FirstValue("/etc/os-release", "PRETTY_NAME", '=');
    run.videoDriver = Text(SDL_GetCurrentVideoDriver());
    run.audioDriver = Text(SDL_GetCurrentAudioDriver());
    DescribeDataFile(kPackName, run.packPath, run.packSha256);
    DescribeDataFile(kMusicName, run.musicPath, run.musicSha256);
}

std::string DescribePackFiles() {
    std::string text;
    for (const char* name : {kPackName, kMusicName}) {
        std::string path, sha256;
        DescribeDataFile(name, path, sha256);
        // The lookup is repeated because DescribeDataFile hands back only the path and digest,
        // while NotFoundText needs the lookup itself.
        if (path.empty()) text += std::string(name) + ": " + core::NotFoundText(core::FindDataFile(name)) + "\n";
        else text += std::string(name) + ": " + path + " (sha256 " + (sha256.empty() ? "unreadable" : sha256) + ")\n";
    }
    return text;
}

}  // namespace shell
