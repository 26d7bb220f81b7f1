// The history read as series: the runs of one machine, renderer and mode,
// one pack and one clock, in the order they ran, each scene's frames per
// second and the score (a capture's speed over all frames) as figures with
// their change points. What the text report, the check and the page share.
#pragma once

#include "instruments/history_changes.h"
#include "instruments/history_store.h"

#include <string>
#include <vector>

namespace instruments {

// One run of a series: where it is kept and when it ran.
struct SeriesRun {
    size_t entry = 0;  // into the entries read
    size_t run = 0;    // into that entry's runs
    std::string utc;   // when it started; the entry's time where the file did not say
};

// A figure of every run that has it, and its changes.
struct SeriesFigure {
    std::string name;  // a scene's name, or "score" ("all frames" for a capture)
    std::string unit;  // "frames per second" or "quorvelPoints"
    std::vector<size_t> runs;  // into the series' runs, one per value
    std::vector<double> values;
    Changes changes;
};

struct Series {
    std::string machine;   // "CPU (15 cores, 24000 MiB)"
    std::string renderer;  // "Mesa llvmpipe (...)"
    std::string mode;      // "640x480x32 full screen"
    std::string pack;      // the pack's SHA-256, cut to 12 digits
    std::string clock;
    std::vector<SeriesRun> runs;
    std::vector<SeriesFigure> figures;
};

// The entries as series, in the order of their first runs; `changes` set
// for each figure when `settings` is given.
std::vector<Series> BuildSeries(const std::vector<HistoryEntry>& entries, const ChangeSettings* settings);

// What differs between two runs, in words ("program version 1.0 (a) -> 1.0
// (b); GL version ... -> ..."): their entries' descriptions, and the
// machine's load as they started where it differs by 1 and a quarter or more
// (another program, not the one measured, may have moved the figures).
// Empty when nothing.
std::string WhatElseChanged(const std::vector<HistoryEntry>& entries, const SeriesRun& before, const SeriesRun& after);

// The run's program version, for the lines and the page.
const RunDescription& DescriptionOf(const std::vector<HistoryEntry>& entries, const SeriesRun& run);

// A figure as the report prints it: four significant digits.
std::string ReportFigure(double value);
// "p = 0.005", or "p < 0.0001" below that.
std::string PText(double p);

}  // namespace instruments
