// The history's page: a section per machine, in it one per series (the
// renderer, mode, pack and clock), and a chart per figure: every run a dot,
// the medians between change points as steps, each change a marked line
// whose description shows on hover and again in the table below. The
// charts are inline SVG with a viewBox, so they scale to a phone's width;
// the page holds no script and its policy forbids fetching anything.
#include "instruments/history_html.h"

#include "instruments/output_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace instruments {

namespace {

// The chart's frame in SVG units; it is drawn at the width of its column.
constexpr double kWidth = 640, kHeight = 240;
// The plot area left inside these margins is 640 - 58 - 12 = 570 units wide and 240 - 14 - 30 =
// 196 high. The margins hold the value labels on the left, the dates below and the change markers'
// triangles above, so a smaller margin cuts into text or markers drawn at fixed offsets from it.
constexpr double kLeft = 58, kRight = 12, kTop = 14, kBottom = 30;

// Goes into the page's style element as it stands, without Escaped. Chart depends on two rules
// here: the round line caps of .dots turn strokes of no length into dots 8 units across, and
// without them the runs would not show; the others set fill to none so that paths stay lines.
constexpr const char* kStyle = R"(
:root { color-scheme: light; --ink: #1d2330; --muted: #5b6475; --rule: #d9dde5; }
* { box-sizing: border-box; }
body { margin: 0 auto; max-width: 1280px; padding: 12px 16px 40px; font: 15px/1.45 system-ui, sans-serif;
       color: var(--ink); background: #fbfbfd; }
h1 { font-size: 1.5rem; margin: 0.4rem 0; }
h2 { font-size: 1.2rem; margin: 1.6rem 0 0.4rem; padding-top: 0.6rem; border-top: 2px solid var(--rule); }
h3 { font-size: 1rem; margin: 1rem 0 0.3rem; }
p, .note { color: var(--muted); margin: 0.2rem 0 0.6rem; }
nav ul { padding-left: 1.2rem; margin: 0.3rem 0; }
.charts { display: grid; grid-template-columns: repeat(auto-fill, minmax(min(100%, 380px), 1fr)); gap: 10px; }
figure { margin: 0; background: #fff; border: 1px solid var(--rule); border-radius: 6px; padding: 6px 8px; }
figcaption { font-weight: 600; font-size: 0.9rem; }
figcaption span { font-weight: 400; color: var(--muted); }
svg { display: block; width: 100%; height: auto; }
svg text { font: 11px system-ui, sans-serif; fill: var(--muted); }
.dots { stroke: #3b6fb6; stroke-opacity: 0.55; stroke-width: 8; stroke-linecap: round; fill: none; }
.steps { stroke: #d9480f; stroke-width: 3; fill: none; }
.change line { stroke: #1d2330; stroke-width: 1.5; stroke-dasharray: 5 3; }
.change polygon { fill: #1d2330; }
.axis { stroke: var(--rule); stroke-width: 1; fill: none; }
.scroll { overflow-x: auto; }
table { border-collapse: collapse; font-size: 0.85rem; margin: 0.5rem 0; min-width: 100%; }
th, td { text-align: left; padding: 4px 8px; border-bottom: 1px solid var(--rule); vertical-align: top; }
th { background: #eef1f6; }
td.number { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
td:last-child { min-width: 18rem; }  /* on a phone the table scrolls rather than grow tall */
)";

// Replaces the five characters with a meaning in markup, quotes included, so the result fits both
// element text and a quoted attribute such as Chart's aria-label. It works byte by byte and leaves
// the rest alone, so UTF-8 sequences and the line break in ChangeTitle pass through. Apply it
// once: a second pass would turn &lt; into &amp;lt;.
std::string Escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string Number(double value, const char* format = "%.1f") { return FigureText(value, format); }

// Where a run and a value land in the chart.
struct Scale {
    // Y divides by high - low, so the two must differ; ScaleOf sees to that with its padding.
    double low = 0, high = 1;
    size_t runs = 1;
    // Takes a run's position in the series, not in the figure's values. With 5 runs, run 2 lands
    // at 58 + 2/4 * 570 = 343; a lone run is put in the middle, also 343, which avoids dividing by
    // zero.
    double X(size_t run) const {
        return kLeft + (runs > 1 ? static_cast<double>(run) / static_cast<double>(runs - 1) : 0.5) *
                           (kWidth - kLeft - kRight);
    }
    // SVG's y grows downwards, hence high - value: high lands at 14, the top of the plot, and low
    // at 210, its bottom.
    double Y(double value) const { return kTop + (high - value) / (high - low) * (kHeight - kTop - kBottom); }
};

// Needs at least one value, since both iterators are dereferenced; FillFigures drops figures that
// have none.
Scale ScaleOf(const Series& series, const SeriesFigure& figure) {
    Scale scale;
    // The count is the series' and not the figure's, so a run sits at the same x in every chart of
    // the series, even where a figure lacks some runs.
    scale.runs = series.runs.size();
    const auto [least, most] = std::minmax_element(figure.values.begin(), figure.values.end());
    // Pads by 8 % of the spread, or by 1 % of the largest value if that is more. Values from 90 to
    // 110 get 1.6 and a scale of 88.4 to 111.6; a flat 60 gets 0.6. The 1e-9 keeps the range above
    // zero when every value is 0.
    const double pad = std::max((*most - *least) * 0.08, std::fabs(*most) * 0.01 + 1e-9);
    scale.low = *least - pad;
    scale.high = *most + pad;
    return scale;
}

// Returns plain text; the callers escape it, ChangeRows directly and Chart as part of the whole
// title.
std::string RunDescriptionText(const std::vector<HistoryEntry>& entries, const SeriesRun& run) {
    const RunDescription& d = DescriptionOf(entries, run);
    return "version " + d.programVersion + "; GL " + d.glVersion + "; kernel " + d.kernel + "; " + d.distribution +
           "; drivers " + d.videoDriver + ", " + d.audioDriver + "; pack " + d.packSha256.substr(0, 12) +
           (entries[run.entry].source.empty() ? "" : "; imported from " + entries[run.entry].source);
}

// Plain text too, with a line break before the run's description; Chart escapes it as one piece.
std::string ChangeTitle(const std::vector<HistoryEntry>& entries, const Series& series, const SeriesFigure& figure,
                        const ChangePoint& point) {
    // point.index counts the figure's own values, and figure.runs turns that into a position in
    // the series. With figure.runs of 0, 1, 3, 4 and an index of 2, the run is series.runs[3],
    // shown as run 4.
    const SeriesRun& at = series.runs[figure.runs[point.index]];
    return "change at run " + std::to_string(figure.runs[point.index] + 1) + ", " + at.utc + ": " +
           ReportFigure(point.before.median) + " -> " + ReportFigure(point.after.median) + " " + figure.unit +
           " (ratio " + FigureText(point.ratio, "%.3f") + ", " + PText(point.p) + ")\n" +
           RunDescriptionText(entries, at);
}

// One chart: axes with the range, the dots, the steps and the changes.
std::string Chart(const std::vector<HistoryEntry>& entries, const Series& series, const SeriesFigure& figure) {
    const Scale s = ScaleOf(series, figure);
    std::string svg = "<svg viewBox=\"0 0 " + Number(kWidth, "%.0f") + " " + Number(kHeight, "%.0f") +
                      "\" role=\"img\" aria-label=\"" + Escaped(figure.name) + " over " +
                      std::to_string(figure.values.size()) + " runs\">";
    const double bottom = kHeight - kBottom;
    // One open path draws both axes: down the left side from the top to 210, then right to 628.
    svg += "<path class=\"axis\" d=\"M" + Number(kLeft) + " " + Number(kTop) + "V" + Number(bottom) + "H" +
           Number(kWidth - kRight) + "\"/>";
    // Four labels at even thirds of the padded range, so they are seldom round numbers: 88.4 to
    // 111.6 gives about 88.4, 96.13, 103.9 and 111.6. The 4 added to y lowers the text's baseline
    // so that the label sits level with its value.
    for (int tick = 0; tick <= 3; ++tick) {
        const double value = s.low + (s.high - s.low) * tick / 3;
        svg += "<text x=\"" + Number(kLeft - 6) + "\" y=\"" + Number(s.Y(value) + 4) + "\" text-anchor=\"end\">" +
               Escaped(ReportFigure(value)) + "</text>";
    }
    // The first ten characters of the time stand for the date. Both dates come from the series'
    // runs, to match the x axis, and not from the runs that hold this figure.
    svg += "<text x=\"" + Number(kLeft) + "\" y=\"" + Number(kHeight - 8) + "\">" +
           Escaped(series.runs.front().utc.substr(0, 10)) + "</text>";
    svg += "<text x=\"" + Number(kWidth - kRight) + "\" y=\"" + Number(kHeight - 8) + "\" text-anchor=\"end\">" +
           Escaped(series.runs.back().utc.substr(0, 10)) + " (" + std::to_string(series.runs.size()) +
           " runs)</text>";
    // Every run a dot: one path of zero-length round-capped strokes.
    std::string dots;
    // values and runs are parallel: value i belongs to run figure.runs[i] of the series. A run
    // without the figure therefore leaves a gap instead of drawing the later dots closer together.
    for (size_t i = 0; i < figure.values.size(); ++i) {
        dots += 'M';
        dots += Number(s.X(figure.runs[i]));
        dots += ' ';
        dots += Number(s.Y(figure.values[i]));
        // A move alone draws nothing; the segment of no length gives the round cap something to
        // sit on.
        dots += "h0";
    }
    svg += "<path class=\"dots\" d=\"" + dots + "\"/>";
    // The medians between the changes, as steps rising or falling halfway
    // between the last run before a change and the first after it.
    std::string steps;
    // Each level covers the half-open range from begin to end of the figure's values, not of the
    // series' runs.
    const std::vector<SegmentLevel>& levels = figure.changes.levels;
    for (size_t l = 0; l < levels.size(); ++l) {
        const SegmentLevel& level = levels[l];
        // An empty level has no run to place, and end - 1 would wrap round if end were 0.
        if (level.end <= level.begin) continue;
        // With 5 runs spaced 142.5 units apart and a level that begins at value 3, the step starts
        // at (343 + 485.5) / 2 = 414.25, the same x that a change point of index 3 gets below.
        const double x0 = l == 0 ? s.X(figure.runs[level.begin])
                                 : (s.X(figure.runs[level.begin - 1]) + s.X(figure.runs[level.begin])) / 2;
        // For a level that is not the last, end is the first value of the next one, so reading
        // runs[level.end] relies on the levels following each other without a gap.
        const double x1 = l + 1 == levels.size() ? s.X(figure.runs[level.end - 1])
                                                 : (s.X(figure.runs[level.end - 1]) + s.X(figure.runs[level.end])) / 2;
        steps += steps.empty() ? 'M' : 'L';
        // H draws the median's flat part; the next level's L then joins it to the new median,
        // upright because that level starts at the x where this one ended. A chart of one run has
        // x0 equal to x1, and the extra unit keeps its step visible.
        steps += Number(x0) + " " + Number(s.Y(level.median)) + "H" + Number(std::max(x1, x0 + 1));
    }
    if (!steps.empty()) svg += "<path class=\"steps\" d=\"" + steps + "\"/>";
    for (const ChangePoint& point : figure.changes.points) {
        // Relies on an index of 1 or more: a change lies between two runs that hold the figure,
        // and index - 1 would wrap at 0.
        const double x = (s.X(figure.runs[point.index - 1]) + s.X(figure.runs[point.index])) / 2;
        // The title is the group's first child, which makes browsers show it when the pointer is
        // over either the line or the triangle.
        svg += "<g class=\"change\"><title>" + Escaped(ChangeTitle(entries, series, figure, point)) +
               "</title><line x1=\"" + Number(x) + "\" y1=\"" + Number(kTop) + "\" x2=\"" + Number(x) + "\" y2=\"" +
               Number(bottom) + "\"/><polygon points=\"" + Number(x - 5) + "," + Number(kTop - 8) + " " +
               Number(x + 5) + "," + Number(kTop - 8) + " " + Number(x) + "," + Number(kTop) + "\"/></g>";
    }
    return svg + "</svg>";
}

// Returns an empty string when no figure changed, and SeriesSection then leaves out the table.
std::string ChangeRows(const std::vector<HistoryEntry>& entries, const Series& series) {
    std::string rows;
    for (const SeriesFigure& figure : series.figures)
        for (const ChangePoint& point : figure.changes.points) {
            const SeriesRun& at = series.runs[figure.runs[point.index]];
            // The previous run that holds this figure, which need not be the run just before in
            // the series.
            const SeriesRun& last = series.runs[figure.runs[point.index - 1]];
            const std::string also = WhatElseChanged(entries, last, at);
            // Returns markup, with an entity for the dash, so its result goes into the row without
            // Escaped, which would show the entity as text. It holds nothing but formatted numbers
            // besides.
            auto level = [](const SegmentLevel& l) {
                return ReportFigure(l.median) + " (" + ReportFigure(l.low) + "&ndash;" + ReportFigure(l.high) + ")";
            };
            // The nine cells must keep the order of the headings in SeriesSection.
            rows += "<tr><td>" + Escaped(figure.name) + "</td><td class=\"number\">" +
                    std::to_string(figure.runs[point.index] + 1) + "</td><td>" + Escaped(at.utc) + "</td><td>" +
                    Escaped(DescriptionOf(entries, at).programVersion) + "</td><td class=\"number\">" +
                    level(point.before) + "</td><td class=\"number\">" + level(point.after) +
                    "</td><td class=\"number\">" + FigureText(point.ratio, "%.3f") + "</td><td class=\"number\">" +
                    FigureText(point.p, "%.3g") + "</td><td>" +
                    Escaped(also.empty() ? "nothing else recorded" : also) + "<br><span class=\"note\">" +
                    Escaped(RunDescriptionText(entries, at)) + "</span></td></tr>";
        }
    return rows;
}

// index is the position in the full list of series, and the section's id is one more.
// FormatHistoryPage's links count the same way, so both must change together. The series needs at
// least one run for its first and last times; BuildSeries makes a series only when it has a run to
// put in it.
std::string SeriesSection(const std::vector<HistoryEntry>& entries, const Series& series, size_t index) {
    size_t changes = 0;
    for (const SeriesFigure& figure : series.figures) changes += figure.changes.points.size();
    std::string html = "<section id=\"series-" + std::to_string(index + 1) + "\"><h3>" + Escaped(series.mode) +
                       " &middot; " + Escaped(series.renderer) + "</h3><p>" + std::to_string(series.runs.size()) +
                       " runs from " + Escaped(series.runs.front().utc) + " to " + Escaped(series.runs.back().utc) +
                       "; pack " + Escaped(series.pack.empty() ? "unknown" : series.pack) + "; " +
                       Escaped(series.clock) + "; " + std::to_string(changes) +
                       (changes == 1 ? " change" : " changes") + "</p><div class=\"charts\">";
    for (const SeriesFigure& figure : series.figures) {
        const size_t n = figure.changes.points.size();
        html += "<figure><figcaption>" + Escaped(figure.name) + " <span>" + Escaped(figure.unit) + ", " +
                (n == 0 ? std::string("no change") : std::to_string(n) + (n == 1 ? " change" : " changes")) +
                "</span></figcaption>" + Chart(entries, series, figure) + "</figure>";
    }
    html += "</div>";
    const std::string rows = ChangeRows(entries, series);
    if (!rows.empty())
        html += "<div class=\"scroll\"><table><thead><tr><th>figure</th><th>run</th><th>time</th><th>version</th>"
                "<th>before</th><th>after</th><th>ratio</th><th>p</th><th>what else changed; the run</th></tr>"
                "</thead><tbody>" +
                rows + "</tbody></table></div>";
    return html + "</section>";
}

}  // namespace

std::string FormatHistoryPage(const std::string& shown, const std::vector<HistoryEntry>& entries,
                              const std::vector<Series>& series, const ChangeSettings& settings) {
    // Machines in the order of their first series.
    std::vector<std::string> machines;
    // A linear search keeps the machines in the order they are first met, which a sorted set would
    // lose.
    for (const Series& s : series)
        if (std::find(machines.begin(), machines.end(), s.machine) == machines.end()) machines.push_back(s.machine);
    size_t runs = 0;
    for (const Series& s : series) runs += s.runs.size();
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">"
        "<title>Quorvel history: " +
        Escaped(shown) + "</title><style>" + kStyle + "</style></head><body><header><h1>Quorvel history</h1><p>" +
        Escaped(shown) + ": " + std::to_string(series.size()) + " series, " + std::to_string(runs) + " runs in " +
        std::to_string(entries.size()) + " entries. Changes found by hierarchical E-divisive with p below " +
        FigureText(settings.significance, "%g") + " and of " + FigureText(settings.minChangePercent, "%g") +
        " % at least; dots are runs, steps the medians between changes.</p></header><nav><ul>";
    for (size_t m = 0; m < machines.size(); ++m) {
        html += "<li><a href=\"#machine-" + std::to_string(m + 1) + "\">" + Escaped(machines[m]) + "</a><ul>";
        // i runs over all series and is not restarted per machine, so the links match the section
        // ids. If series 1 and 3 share a machine and series 2 has another, the page lists 1, 3, 2.
        for (size_t i = 0; i < series.size(); ++i)
            if (series[i].machine == machines[m])
                html += "<li><a href=\"#series-" + std::to_string(i + 1) + "\">" + Escaped(series[i].mode) + ", " +
                        Escaped(series[i].renderer) + "</a></li>";
        html += "</ul></li>";
    }
    html += "</ul></nav>";
    // Goes through machines and series just as the links above did, so each link finds its section
    // and the order is the same.
    for (size_t m = 0; m < machines.size(); ++m) {
        html += "<section id=\"machine-" + std::to_string(m + 1) + "\"><h2>" + Escaped(machines[m]) + "</h2>";
        for (size_t i = 0; i < series.size(); ++i)
            if (series[i].machine == machines[m]) html += SeriesSection(entries, series[i], i);
        html += "</section>";
    }
    return html + "</body></html>\n";
}

// The page is put together in memory before the file is written, and the result of the write is
// passed on to the caller.
bool WriteHistoryPage(const std::string& path, const std::string& shown, const std::vector<HistoryEntry>& entries,
                      const std::vector<Series>& series, const ChangeSettings& settings) {
    return WriteWholeFile(path, FormatHistoryPage(shown, entries, series, settings), "history");
}

}  // namespace instruments
