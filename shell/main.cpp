// quorvel: the demo and benchmark. Reads the switches and long options and
// runs the demo.
#include "display/window.h"
#include "shell/compare.h"
#include "shell/console.h"
#include "shell/demo.h"
#include "shell/machine.h"
#include "shell/options.h"
#include "shell/timeline.h"
#include "shell/validate.h"

#include <csignal>
#include <cstdio>
#include <string>


int main(int argc, char** argv) {
    shell::Options options;
    std::string error;
    if (!shell::ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "quorvel: %s\n", error.c_str());
        return 1;
    }
    if (options.help) {
        std::fputs(shell::HelpText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(shell::VersionText().c_str(), stdout);
        std::fputs(shell::DescribePackFiles().c_str(), stdout);
        return 0;
    }
    if (options.listScenes) {
        std::fputs(shell::DescribeTimeline().c_str(), stdout);
        return 0;
    }
    if (options.compare) return shell::RunComparison(options);
    if (shell::ChartsResultsFile(options)) return shell::ChartResultsFile(options);
    if (options.validateDir && !shell::ReferencesFitPack()) return 1;
    // Raw frames own standard output; the console lines move to standard error.
    // A reader that goes away (ffmpeg ending early) shows up as a write error,
    // reported in one line, instead of killing the program.
    if (options.capturePath && *options.capturePath == "-") {
        shell::SetConsole(stderr);
        std::signal(SIGPIPE, SIG_IGN);
    }
    display::InstallSignalHandlers();
    return shell::RunDemo(options);
}
