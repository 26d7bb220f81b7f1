// quorvel: the demo and benchmark. Reads the switches and long options,
// plans the run, and plays the demo with the benchmark's instruments
// attached, or runs one of the instruments on its own (comparisons, charts
// of results files, the interleaved runs of --ab).
#include "display/window.h"
#include "instruments/ab.h"
#include "instruments/chart.h"
#include "instruments/compare.h"
#include "instruments/history.h"
#include "instruments/instruments.h"
#include "instruments/pack_files.h"
#include "instruments/references.h"
#include "instruments/results_chart.h"
#include "platform/console.h"
#include "platform/database.h"
#include "shell/console.h"
#include "shell/demo.h"
#include "shell/options.h"
#include "shell/run_plan.h"
#include "shell/timeline.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // First, so that the window's teardown and every other exit handler run
    // before the wait for a key.
    platform::KeepOwnConsoleAtExit();
    platform::UseBinaryStandardOutput();
    platform::UseUtf8Console();
    // Every text of the program is UTF-8, file names included.
    const std::vector<std::string> arguments = platform::CommandLineArguments(argc, argv);
    std::vector<const char*> argumentTexts;
    for (const std::string& argument : arguments) argumentTexts.push_back(argument.c_str());
    shell::Options options;
    std::string error;
    if (!shell::ParseOptions(static_cast<int>(argumentTexts.size()), argumentTexts.data(), options, error)) {
        std::fprintf(stderr, "quorvel: %s\n", error.c_str());
        return 1;
    }
    shell::SetQuiet(options.quiet);
    if (!options.quiet)
        for (const std::string& note : options.notes) std::fprintf(stderr, "quorvel: %s\n", note.c_str());
    if (options.help) {
        std::fputs(shell::HelpText(instruments::ChartsAvailable(), instruments::VideosAvailable(),
                                   platform::PostgresAvailable())
                       .c_str(),
                   stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(shell::VersionText().c_str(), stdout);
        std::fputs(instruments::DescribePackFiles().c_str(), stdout);
        return 0;
    }
    if (options.listScenes) {
        std::fputs(shell::DescribeTimeline().c_str(), stdout);
        return 0;
    }
    const std::string missing =
        shell::NotInThisBuild(options, instruments::ChartsAvailable(), instruments::VideosAvailable());
    if (!missing.empty()) {
        std::fprintf(stderr, "quorvel: %s\n", missing.c_str());
        return 1;
    }
    // Each side's runs check their own outputs.
    if (!options.abConfigurations.empty()) {
        instruments::AbPlan ab;
        if (!instruments::PlanAb(options, arguments, ab, error)) {
            std::fprintf(stderr, "quorvel: %s\n", error.c_str());
            return 1;
        }
        return instruments::RunAb(ab);
    }
    const shell::RunPlan plan = shell::PlanRun(options);
    // Every output is known to be possible, and to spare the files read,
    // before anything is read or played.
    if (!instruments::CheckOutputs(plan)) return 1;
    if (options.compare) return instruments::RunComparison(options.files, options.chartPath);
    if (options.historyImport) return instruments::ImportIntoHistory(options.historyPath, options.files);
    instruments::HistoryReading reading;
    reading.changes.significance = options.significance.value_or(instruments::kDefaultSignificance);
    reading.changes.minChangePercent = options.minChangePercent.value_or(instruments::kDefaultMinChangePercent);
    reading.htmlPath = options.htmlPath;
    if (!options.historyReportPath.empty())
        return options.historyCheck ? instruments::CheckHistoryRuns(options.historyReportPath, reading, false)
                                    : instruments::ReportHistory(options.historyReportPath, reading);
    if (shell::ChartsResultsFile(options)) return instruments::ChartResultsFile(options.files.front(), options.chartPath);
    if (options.validateDir && !instruments::ReferencesFitPack()) return 1;
    if (!options.referencesDir.empty() && !instruments::PackIsIntact()) return 1;
    // Raw frames own standard output; the console lines move to standard error.
    // A reader that goes away (ffmpeg ending early) shows up as a write error,
    // reported in one line, instead of killing the program.
    if (plan.outputs.captureDir == "-") {
        shell::SetConsole(stderr);
        platform::IgnoreBrokenPipe();
    }
    display::InstallSignalHandlers();
    instruments::Instruments attached(plan);
    const int status = shell::RunDemo(plan, attached);
    // A nightly job's check of the run just added, with its own status.
    if (status != 0 || !options.historyCheck) return status;
    return instruments::CheckHistoryRuns(options.historyPath, reading, true, stderr);
}
