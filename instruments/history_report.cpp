// --history-report and --history-check: the history read into series, the
// change points of every figure printed with what else changed at their
// run, and the newest run of each series set against the runs since its
// last change.
#include "instruments/history_report.h"

#include "core/printable.h"
#include "effects/scene_table.h"
#include "instruments/history.h"
#include "instruments/history_html.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace instruments {

namespace {

// One line of a report, printf-style. A history's texts (scene names, the
// renderer, versions, times) are any file's, so control characters in the
// line are escaped: a history handed over can neither move the cursor nor
// start a line of its own.
#if defined(__MINGW_PRINTF_FORMAT)
__attribute__((format(__MINGW_PRINTF_FORMAT, 2, 3)))
#elif defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void ReportLine(std::FILE* out, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    // The first vsnprintf uses up args while it measures the text, so the second needs a copy of
    // its own.
    std::va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // size leaves out the terminating zero, which the second call writes into the place
    // std::string keeps after its last character; hence size() + 1 there. A formatting error gives
    // a negative size and so an empty line.
    std::string line(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size > 0) std::vsnprintf(line.data(), line.size() + 1, format, again);
    va_end(again);
    // The line's own newline is written after the escaping, as it would otherwise be escaped with
    // the rest.
    std::fputs(core::Printable(line).c_str(), out);
    std::fputc('\n', out);
}

// Runs belong to one series when all of this is equal. The newlines keep neighbouring fields
// apart: 1 core with 24000 MiB and 12 cores with 4000 MiB would otherwise both read 124000.
// Versions, drivers and kernel are left out on purpose of the comparison: a change in them stays
// inside a series, where WhatElseChanged can name it.
std::string SeriesKey(const RunDescription& d) {
    return d.cpuModel + '\n' + std::to_string(d.logicalCores) + '\n' + std::to_string(d.memoryMiB) + '\n' +
           d.glVendor + '\n' + d.glRenderer + '\n' + std::to_string(d.width) + 'x' + std::to_string(d.height) + 'x' +
           std::to_string(d.colourBits) + (d.fullScreen ? "f" : "w") + '\n' + d.packSha256 + '\n' + d.clockSource;
}

// Takes the time noted before the run, else the one after it, else the time the entry was added.
// BuildSeries sorts by this text.
std::string RunTime(const HistoryEntry& entry, const RunResults& run) {
    if (!run.before.utc.empty()) return run.before.utc;
    if (!run.after.utc.empty()) return run.after.utc;
    return entry.addedUtc;
}

// The figures of a series: the score first, then the scenes in the
// timeline's order (and any other name after them, as files hold it).
std::vector<std::string> FigureNames(const std::vector<HistoryEntry>& entries, const Series& series) {
    // The score must stay first: FillFigures writes the run's overall value to slot 0 without
    // looking up the name.
    std::vector<std::string> names = {"score"};
    for (const effects::SceneRow& scene : effects::kScenes) names.emplace_back(scene.name);
    std::unordered_set<std::string> named(names.begin(), names.end());
    // insert reports whether the name is new, so a name that is not in the scene table is added
    // once, where it is first met.
    for (const SeriesRun& r : series.runs)
        for (const SceneResult& s : entries[r.entry].results.runs[r.run].scenes)
            if (named.insert(s.name).second) names.push_back(s.name);
    return names;
}

// Each run's figures go to their figure in one pass over its scenes (a
// history may hold any number of names). A name a run holds twice counts
// with its last value; a run that lacks a figure is left out of it.
void FillFigures(const std::vector<HistoryEntry>& entries, Series& series, const ChangeSettings* settings) {
    // Read from the series' first entry and used for all its runs: slot 0 holds the frame rate
    // over all frames for a capture, and the score otherwise.
    const bool capture = IsCapture(entries[series.runs.front().entry].results.run);
    const std::vector<std::string> names = FigureNames(entries, series);
    // The keys are views into names, so names must outlive this map and must not change while it
    // is in use.
    std::unordered_map<std::string_view, size_t> figureOf;
    std::vector<SeriesFigure> figures(names.size());
    for (size_t f = 0; f < names.size(); ++f) {
        figureOf.emplace(names[f], f);
        figures[f].name = names[f] == "score" && capture ? "all frames" : names[f];
        figures[f].unit = names[f] == "score" && !capture ? "quorvelPoints" : "frames per second";
    }
    // A negative number means no value. A score or scene rate of 0 still counts, whereas an
    // all-frames rate of 0 is treated as absent.
    std::vector<double> valueOf(names.size(), -1);
    std::vector<size_t> held;  // the figures this run gave a value, in the order they came
    for (size_t i = 0; i < series.runs.size(); ++i) {
        const HistoryEntry& entry = entries[series.runs[i].entry];
        const size_t r = series.runs[i].run;
        const RunResults& run = entry.results.runs[r];
        held.clear();
        valueOf[0] = !capture ? run.score : r < entry.allFramesFps.size() && entry.allFramesFps[r] > 0 ? entry.allFramesFps[r] : -1;
        // Slot 0 is listed even if its value is -1; the loop over held then skips it.
        held.push_back(0);
        for (const SceneResult& s : run.scenes) {
            // at() finds every name, because FigureNames went through the scenes of these same
            // runs.
            const size_t f = figureOf.at(s.name);
            // Listed only while the slot is still unset, so a scene given as 50 and then 60 is
            // stored once, as 60.
            if (valueOf[f] < 0) held.push_back(f);
            valueOf[f] = s.fps;
        }
        for (size_t f : held) {
            if (valueOf[f] >= 0) {
                figures[f].runs.push_back(i);
                figures[f].values.push_back(valueOf[f]);
            }
            // Clears just the slots this run used, so a run costs as much as it has scenes,
            // however many names the series holds.
            valueOf[f] = -1;
        }
    }
    for (SeriesFigure& figure : figures) {
        // Later code takes a figure's first, last, least and greatest value without checking, so
        // figures with no value must not get through.
        if (figure.values.empty()) continue;
        // Without settings the figures keep an empty set of changes; CheckHistoryRuns asks for
        // that, as it searches by itself with the newest run held back.
        if (settings) figure.changes = FindChanges(figure.values, *settings);
        series.figures.push_back(std::move(figure));
    }
}

// The word for an empty list lets WhatElseChanged print a change from or to no files at all.
std::string LooseFilesText(const std::vector<LooseFile>& files) {
    if (files.empty()) return "none";
    std::string text;
    for (const LooseFile& f : files) text += (text.empty() ? "" : ", ") + LooseFileText(f);
    return text;
}

// "Series 2: CPU (15 cores, 24000 MiB), Mesa llvmpipe, 640x480x32 full screen, pack 0123456789ab, system millisecond timer"
std::string SeriesLine(size_t index, const Series& series) {
    // Counts from 1, like the section ids of the page, so a series has the same number in both.
    return "series " + std::to_string(index + 1) + ": " + series.machine + ", " + series.renderer + ", " +
           series.mode + ", pack " + (series.pack.empty() ? "unknown" : series.pack) + ", " + series.clock;
}

// The count is of runs that hold the figure: a level from 3 to 8 covers values 3 to 7, so 5 runs.
std::string LevelText(const SegmentLevel& level) {
    return ReportFigure(level.median) + " (" + ReportFigure(level.low) + " to " + ReportFigure(level.high) + ", " +
           std::to_string(level.end - level.begin) + " runs)";
}

// For a figure without changes it prints one line with the median of all its values, otherwise a
// line per change.
void PrintChanges(const std::vector<HistoryEntry>& entries, const Series& series, const SeriesFigure& figure) {
    if (figure.changes.points.empty()) {
        ReportLine(stdout, "  %s: no change over %zu runs, median %s %s", figure.name.c_str(), figure.values.size(),
                   ReportFigure(LevelOf(figure.values, 0, figure.values.size()).median).c_str(), figure.unit.c_str());
        return;
    }
    for (const ChangePoint& point : figure.changes.points) {
        const SeriesRun& at = series.runs[figure.runs[point.index]];
        // The last run before the change that holds this figure; runs without it in between are
        // passed over, and their differences count towards this change.
        const SeriesRun& last = series.runs[figure.runs[point.index - 1]];
        const RunDescription& d = DescriptionOf(entries, at);
        const std::string also = WhatElseChanged(entries, last, at);
        // The run's number and the total both count the series' runs, including those without the
        // figure. The strings made for the arguments last until the call ends, so their c_str()
        // pointers hold.
        ReportLine(stdout, "  %s: changed at run %zu of %zu (%s, version %s): %s -> %s %s, ratio %.3f, %s; %s",
                   figure.name.c_str(), figure.runs[point.index] + 1, series.runs.size(), at.utc.c_str(),
                   d.programVersion.c_str(), LevelText(point.before).c_str(), LevelText(point.after).c_str(),
                   figure.unit.c_str(), point.ratio, PText(point.p).c_str(),
                   also.empty() ? "nothing else recorded changed" : ("also changed: " + also).c_str());
    }
}

// The normal distribution's upper tail.
double UpperTail(double z) { return 0.5 * std::erfc(z / std::sqrt(2.0)); }

// shown is set before the history is opened, so the error line and the caller have it whatever
// happens.
bool ReadHistory(const std::string& name, std::vector<HistoryEntry>& entries, std::string& shown) {
    History history;
    std::string error;
    shown = platform::ShownDatabaseName(name);
    // Entries are read only if opening succeeded; CloseHistory follows in either case, so no path
    // out of here skips it.
    const bool read = OpenHistory(name, false, history, error) && ReadEntries(history, entries, error);
    CloseHistory(history);
    if (!read) ReportLine(stderr, "quorvel: history: %s: %s", shown.c_str(), error.c_str());
    return read;
}

}  // namespace

// %.4g keeps four significant digits: 59.9412 becomes 59.94, and 123456 becomes 1.235e+05.
std::string ReportFigure(double value) { return FigureText(value, "%.4g"); }

// Also covers the p of exactly 0 that CheckHistoryRuns gives when the earlier runs do not spread.
std::string PText(double p) { return p < 1e-4 ? "p < 0.0001" : "p = " + FigureText(p, "%.3g"); }

// Runs of one entry share its description. The reference points into entries, which must stay
// alive and unchanged while it is used.
const RunDescription& DescriptionOf(const std::vector<HistoryEntry>& entries, const SeriesRun& run) {
    return entries[run.entry].results.run;
}

// Sorts all runs by time, deals them out to series by SeriesKey, then fills in the figures. A null
// settings skips the search for changes.
std::vector<Series> BuildSeries(const std::vector<HistoryEntry>& entries, const ChangeSettings* settings) {
    // Every run in the order it ran (entries added later may hold older runs).
    std::vector<std::tuple<std::string, size_t, size_t>> order;
    for (size_t e = 0; e < entries.size(); ++e)
        for (size_t r = 0; r < entries[e].results.runs.size(); ++r)
            order.emplace_back(RunTime(entries[e], entries[e].results.runs[r]), e, r);
    // Compares the times alone, as text; runs with equal times keep the order of their entries and
    // their order within an entry.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
    std::vector<Series> series;
    std::map<std::string, size_t> byKey;
    for (const auto& [utc, e, r] : order) {
        const RunDescription& d = entries[e].results.run;
        // For a new key this stores the position the series is about to get; for a known key
        // emplace changes nothing and returns the position already there. Positions stay valid
        // when the vector grows, which pointers would not.
        const auto [it, added] = byKey.emplace(SeriesKey(d), series.size());
        if (added) {
            Series s;
            s.machine = (d.cpuModel.empty() ? "unknown CPU" : d.cpuModel) + " (" + std::to_string(d.logicalCores) +
                        " cores, " + std::to_string(d.memoryMiB) + " MiB)";
            s.renderer = d.glVendor + " " + d.glRenderer;
            s.mode = std::to_string(d.width) + "x" + std::to_string(d.height) + "x" + std::to_string(d.colourBits) +
                     (d.fullScreen ? " full screen" : " windowed");
            s.pack = d.packSha256.substr(0, 12);
            s.clock = d.clockSource.empty() ? "unknown clock" : d.clockSource;
            series.push_back(std::move(s));
        }
        series[it->second].runs.push_back({e, r, utc});
    }
    // Comes after all runs are dealt out, because the figures' names and values are gathered over
    // the whole series.
    for (Series& s : series) FillFigures(entries, s, settings);
    return series;
}

// Compares what SeriesKey leaves out; machine, renderer, mode, pack and clock are equal within a
// series. Returns an empty string if nothing differs, and the callers put their own words in its
// place.
std::string WhatElseChanged(const std::vector<HistoryEntry>& entries, const SeriesRun& last, const SeriesRun& first) {
    const RunDescription& before = DescriptionOf(entries, last);
    const RunDescription& after = DescriptionOf(entries, first);
    const struct {
        const char* what;
        std::string a, b;
    } fields[] = {
        {"program version", before.programVersion, after.programVersion},
        {"GL version", before.glVersion, after.glVersion},
        {"video driver", before.videoDriver, after.videoDriver},
        {"audio driver", before.audioDriver, after.audioDriver},
        {"kernel", before.kernel, after.kernel},
        {"distribution", before.distribution, after.distribution},
        {"soundtrack", before.musicSha256.substr(0, 12), after.musicSha256.substr(0, 12)},
        {"paced swaps", before.pacedSwaps ? "yes" : "no", after.pacedSwaps ? "yes" : "no"},
        {"loose files", LooseFilesText(before.looseFiles), LooseFilesText(after.looseFiles)},
    };
    std::string text;
    for (const auto& f : fields)
        if (f.a != f.b) text += (text.empty() ? "" : "; ") + std::string(f.what) + " " + f.a + " -> " + f.b;
    const std::optional<double>& loadBefore = entries[last.entry].results.runs[last.run].before.loadAverage;
    const std::optional<double>& loadAfter = entries[first.entry].results.runs[first.run].before.loadAverage;
    // The load must differ by at least 1 and by at least a quarter of the larger figure. From 2 to
    // 3.2 is reported, as 1.2 is over both 1 and 0.8; from 10 to 12 is not, as 2 is under 2.5 or
    // more, here 3. If either run lacks the load, nothing is said.
    if (loadBefore && loadAfter && std::fabs(*loadAfter - *loadBefore) >= std::max(1.0, 0.25 * std::max(*loadBefore, *loadAfter)))
        text += (text.empty() ? "" : "; ") + std::string("load average ") + FigureText(*loadBefore, "%.1f") + " -> " +
                FigureText(*loadAfter, "%.1f");
    return text;
}

// Returns 1 if the history can't be read or the page can't be written, else 0. The text report
// comes first, so it is printed even if the page then fails.
int ReportHistory(const std::string& name, const HistoryReading& reading) {
    std::vector<HistoryEntry> entries;
    std::string shown;
    if (!ReadHistory(name, entries, shown)) return 1;
    const std::vector<Series> series = BuildSeries(entries, &reading.changes);
    size_t runs = 0;
    for (const Series& s : series) runs += s.runs.size();
    ReportLine(stdout, "quorvel: history: %s: %zu series, %zu runs in %zu entries (changes with p below %g and of %g %% "
               "at least)",
               shown.c_str(), series.size(), runs, entries.size(), reading.changes.significance,
               reading.changes.minChangePercent);
    for (size_t i = 0; i < series.size(); ++i) {
        ReportLine(stdout, "%s: %zu runs, %s to %s", SeriesLine(i, series[i]).c_str(), series[i].runs.size(),
                   series[i].runs.front().utc.c_str(), series[i].runs.back().utc.c_str());
        for (const SeriesFigure& figure : series[i].figures) PrintChanges(entries, series[i], figure);
    }
    if (reading.htmlPath.empty()) return 0;
    return WriteHistoryPage(reading.htmlPath, shown, entries, series, reading.changes) ? 0 : 1;
}

int CheckHistoryRuns(const std::string& name, const HistoryReading& reading, bool newestSeriesOnly, std::FILE* out) {
    std::vector<HistoryEntry> entries;
    std::string shown;
    if (!ReadHistory(name, entries, shown)) return 1;
    // Built without changes, because the search below must leave out the newest run.
    std::vector<Series> series = BuildSeries(entries, nullptr);
    const size_t newestEntry = entries.empty() ? 0 : entries.size() - 1;
    int moved = 0, checked = 0;
    for (size_t i = 0; i < series.size(); ++i) {
        Series& s = series[i];
        // Keeps a series only if its latest run by time belongs to the last entry in the list.
        if (newestSeriesOnly && s.runs.back().entry != newestEntry) continue;
        ++checked;
        std::string tooFew;  // the figures with too few runs since their last change, and how many
        for (SeriesFigure& figure : s.figures) {
            // The newest run against the runs since the last change before it.
            if (figure.runs.back() + 1 != s.runs.size()) continue;  // the newest run lacks the figure
            const double newest = figure.values.back();
            // The newest run is held back so that it can't shift the median it is measured against
            // or form a change of its own.
            std::vector<double> earlier(figure.values.begin(), figure.values.end() - 1);
            const Changes changes = FindChanges(earlier, reading.changes);
            // With no levels an empty one stands in, and the length test below then sorts the
            // figure out as having too few runs.
            const SegmentLevel since = changes.levels.empty() ? SegmentLevel{} : changes.levels.back();
            if (since.end - since.begin < reading.changes.minSegment) {
                tooFew += (tooFew.empty() ? "" : ", ") + figure.name + " " + std::to_string(since.end - since.begin);
                continue;
            }
            // A robust z: the distance from the median in median absolute deviations, scaled to a normal sd.
            std::vector<double> deviations;
            for (size_t k = since.begin; k < since.end; ++k) deviations.push_back(std::fabs(earlier[k] - since.median));
            // If the runs since the change are 58, 59, 60, 61 and 62, the median is 60, the
            // deviations 2, 1, 0, 1, 2 have a median of 1, and mad is 1.4826. A newest run of 54
            // is then 6 / 1.4826, about 4.05, away, with p near 0.00005 and a ratio of 0.9.
            const double mad = 1.4826 * LevelOf(deviations, 0, deviations.size()).median;
            const double distance = std::fabs(newest - since.median);
            // The tail is doubled because a fall counts like a rise. mad is 0 when more than half
            // of the earlier runs equal the median; the division is then avoided, and any
            // difference gives p = 0 while none gives 1.
            const double p = mad > 0 ? std::min(1.0, 2 * UpperTail(distance / mad)) : (distance > 0 ? 0.0 : 1.0);
            // With a median of 0 there is no ratio; infinity passes the size test below, which
            // leaves the decision to p.
            const double ratio = since.median != 0 ? newest / since.median : HUGE_VAL;
            const bool significant = p < reading.changes.significance;
            const bool large = std::fabs(ratio - 1) * 100 >= reading.changes.minChangePercent;
            // Both tests must pass: on very steady runs a tiny difference can be significant, and
            // on noisy ones a large difference can be chance.
            if (!significant || !large) continue;
            ++moved;
            const SeriesRun& run = s.runs.back();
            ReportLine(out, "quorvel: history: series %zu: %s moved: the newest run (%s, version %s) %s %s against a "
                       "median of %s since the last change, ratio %.3f, %s",
                       i + 1, figure.name.c_str(), run.utc.c_str(), DescriptionOf(entries, run).programVersion.c_str(),
                       ReportFigure(newest).c_str(), figure.unit.c_str(), LevelText(since).c_str(), ratio,
                       PText(p).c_str());
        }
        if (!tooFew.empty())
            ReportLine(out, "quorvel: history: series %zu: too few runs since the last change to check (%zu at least): %s",
                       i + 1, reading.changes.minSegment, tooFew.c_str());
    }
    // checked counts series, also those whose figures all had too few runs, while moved counts
    // figures, so one series can add several.
    ReportLine(out, "quorvel: history: %s: %d series checked, %s", shown.c_str(), checked,
               moved == 0 ? "nothing moved" : (std::to_string(moved) + (moved == 1 ? " figure" : " figures") + " moved").c_str());
    // The page needs the changes over the whole history, newest run included, so the series are
    // built again with the settings. A page that can't be written returns 1 even if something
    // moved.
    if (!reading.htmlPath.empty() &&
        !WriteHistoryPage(reading.htmlPath, shown, entries, BuildSeries(entries, &reading.changes), reading.changes))
        return 1;
    return moved > 0 ? kHistoryMovedStatus : 0;
}

}  // namespace instruments
