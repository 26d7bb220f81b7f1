/*
 * Turns a stored results file into a frame-time chart, ending with exit status 1 at the first step
 * that fails: reading the file, finding frame times in it, or drawing.
 */
#include "instruments/results_chart.h"

#include "core/printable.h"
#include "instruments/chart.h"
#include "instruments/results.h"

#include <cstdio>

namespace instruments {

int ChartResultsFile(const std::string& resultsPath, const std::string& chartPath) {
    Results results;
    std::string error;
    if (!ReadResultsFile(resultsPath, results, error)) {
        std::fprintf(stderr, "quorvel: chart: %s\n", core::Printable(error).c_str());
        return 1;
    }
    if (!HoldsFrameTimes(results)) {
        std::fprintf(stderr, "quorvel: chart: %s: holds no frame times (an earlier version's .csv results file "
                     "holds none)\n", core::Printable(resultsPath).c_str());
        return 1;
    }
    // A failed draw ends in status 1 with no message from here.
    return DrawFrameTimeChart(results, chartPath) ? 0 : 1;
}

}  // namespace instruments
