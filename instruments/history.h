// The run history (--history, --history-import, --history-report,
// --history-check): every run of the benchmark kept in one SQLite file or
// PostgreSQL database, and what the history says of the changes that moved
// a scene. Each function reports a failure in one line on standard error,
// "quorvel: history: NAME: reason", the name shown without a password.
#pragma once

#include "instruments/results.h"

#include <string>
#include <vector>

namespace instruments {

// Before a run: the history can be opened (an SQLite file that is missing
// is made), holds no schema newer than this program's, and its pages are
// whole. False after the line.
bool CheckHistory(const std::string& name);

// Appends the run's results to the history in one transaction; false
// after the line, the history as it was.
bool AppendToHistory(const std::string& name, const Results& results);

// --history-import: brings results files (.json, .csv) into the history,
// each once (its SHA-256 is kept): a file imported before is skipped with
// a line. Ends with a line of what was done on standard output; the exit
// status is 1 when a file could not be read or the history not written.
int ImportIntoHistory(const std::string& name, const std::vector<std::string>& files);

}  // namespace instruments
