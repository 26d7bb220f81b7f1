/*
 * Gathers the program's version, the machine's facts and the driver names into a run's
 * description, and reads the machine's load with a UTC time stamp. MachineLoadNow writes that
 * stamp in the form UtcSeconds parses, so the two formats must change together.
 */
#include "instruments/machine.h"

#include "audio/music.h"
#include "instruments/version_info.h"
#include "platform/machine_facts.h"
#include "platform/window.h"

#include <cstdio>
#include <ctime>

namespace instruments {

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

MachineLoad MachineLoadNow() {
    const platform::MachineLoadFigures figures = platform::ReadMachineLoad();
    MachineLoad load;
    load.loadAverage = figures.loadAverage;
    load.stealSeconds = figures.stealSeconds;
    const std::time_t now = std::time(nullptr);
    // If the time cannot be converted, utc stays empty and the load figures are still returned.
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
    // Integer division rounds towards zero, so negative years are shifted by 399 to round down:
    // year -1 falls in era -1.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    // March counts as month 0, so 17 December is (153 * 9 + 2) / 5 + 17 - 1 = 291.
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 moves day zero to 1970-01-01: that date has
    // era 4 and dayOfEra 135080, and 584388 + 135080 - 719468 = 0.
    const int64_t days = static_cast<int64_t>(era) * 146097 + dayOfEra - 719468;
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

}  // namespace instruments
