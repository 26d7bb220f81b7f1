// quorvel --chart=FILE RESULTS.json: the frame-time chart of a results file
// read back, drawn as a run that wrote RESULTS.json would have drawn it.
#pragma once

#include <string>

namespace instruments {

// Reads the results file and draws its chart at chartPath. A file that
// cannot be read or holds no frame times: one line naming it on standard
// error and exit status 1.
int ChartResultsFile(const std::string& resultsPath, const std::string& chartPath);

}  // namespace instruments
