// The run history (--history, --history-import, --history-report,
// --history-check): every run of the benchmark kept in one SQLite file or
// PostgreSQL database, and what the history says of the changes that moved
// a scene. Each function reports a failure in one line on standard error,
// "quorvel: history: NAME: reason", the name shown without a password.
#pragma once

#include "instruments/history_changes.h"
#include "instruments/results.h"

#include <cstdio>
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

// How the history is read: the change points' level and minimum size, and
// the page to write beside the report (none when empty).
struct HistoryReading {
    ChangeSettings changes;
    std::string htmlPath;
};

// --history-report: for every series (one machine, renderer and mode, one
// pack, one clock) and for its score and each scene, the change points on
// standard output, each with its run, time and version, the medians on
// either side with their intervals, the ratio and what else changed at
// that run; with htmlPath the page too. 0, or 1 after a line.
int ReportHistory(const std::string& name, const HistoryReading& reading);

// The exit status of --history-check when a figure moved.
inline constexpr int kHistoryMovedStatus = 3;

// --history-check: the newest run of each series (only that of the
// history's newest entry with newestSeriesOnly, after a run) against the
// runs since the series' last change: a figure whose robust z-score gives
// p below the level and that differs from their median by the minimum
// size has moved. A line per figure that moved and one in all; the status
// is kHistoryMovedStatus when one did, 1 when the history cannot be read.
// The lines go to `out` (standard error after a run, whose standard output
// may carry raw frames).
int CheckHistoryRuns(const std::string& name, const HistoryReading& reading, bool newestSeriesOnly,
                     std::FILE* out = stdout);

}  // namespace instruments
