// The machine as Linux describes it: /proc, /etc/os-release and uname.
#include "platform/machine_facts.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace platform {

namespace {

// The value after "key" and a colon (cpuinfo) or an equals sign (os-release)
// on the first line that starts with it, without quotes.
std::string FirstValue(const char* path, const std::string& key, char separator) {
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        if (line.rfind(key, 0) != 0) continue;
        size_t at = line.find_first_not_of(" \t", key.size());
        if (at == std::string::npos || line[at] != separator) continue;
        at = line.find_first_not_of(" \t", at + 1);
        std::string value = at == std::string::npos ? "" : line.substr(at);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        return value;
    }
    return "";
}

std::string CpuModel() {
    for (const char* key : {"model name", "Model", "Hardware", "cpu model"}) {
        const std::string model = FirstValue("/proc/cpuinfo", key, ':');
        if (!model.empty()) return model;
    }
    utsname name{};
    return uname(&name) == 0 ? name.machine : "";
}

int64_t MemoryMiB() {
    long kb = 0;
    return std::sscanf(FirstValue("/proc/meminfo", "MemTotal", ':').c_str(), "%ld", &kb) == 1 ? kb / 1024 : 0;
}

std::string Kernel() {
    utsname name{};
    if (uname(&name) != 0) return "";
    return std::string(name.sysname) + " " + name.release + " " + name.machine;
}

}  // namespace

MachineFacts ReadMachineFacts() {
    MachineFacts facts;
    facts.cpuModel = CpuModel();
    facts.logicalCores = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    facts.memoryMiB = MemoryMiB();
    facts.kernel = Kernel();
    facts.distribution = FirstValue("/etc/os-release", "PRETTY_NAME", '=');
    return facts;
}

MachineLoadFigures ReadMachineLoad() {
    MachineLoadFigures load;
    double average = 0;
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &average) == 1) load.loadAverage = average;
        std::fclose(file);
    }
    // The first line, "cpu  user nice system idle iowait irq softirq steal ...",
    // in clock ticks summed over the processors.
    unsigned long long ticks[8] = {};
    if (std::FILE* file = std::fopen("/proc/stat", "r")) {
        if (std::fscanf(file, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &ticks[0], &ticks[1], &ticks[2], &ticks[3],
                        &ticks[4], &ticks[5], &ticks[6], &ticks[7]) == 8 &&
            sysconf(_SC_CLK_TCK) > 0)
            load.stealSeconds = static_cast<double>(ticks[7]) / static_cast<double>(sysconf(_SC_CLK_TCK));
        std::fclose(file);
    }
    return load;
}

}  // namespace platform
