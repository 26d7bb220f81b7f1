// A build without charts (no cairo for it): every chart says so.
#include "instruments/chart.h"

#include <cstdio>

namespace instruments {

namespace {
bool NotInThisBuild(const std::string& path) {
    std::fprintf(stderr, "quorvel: chart: %s: charts are not in this build\n", path.c_str());
    return false;
}
}  // namespace

bool ChartsAvailable() { return false; }

bool DrawFrameTimeChart(const Results&, const std::string& path) { return NotInThisBuild(path); }

bool DrawComparisonChart(const std::vector<ComparedFile>&, const std::string& path) { return NotInThisBuild(path); }

}  // namespace instruments
