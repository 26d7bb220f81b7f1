#include "instruments/chart.h"

#include "core/path_text.h"
#include "core/printable.h"
#include "core/scene_bounds.h"
#include "instruments/output_file.h"
#include "platform/canvas.h"
#include "shell/clock.h"
#include "shell/timeline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <optional>
#include <string>

namespace instruments {

using shell::kSceneWindows;
using shell::kTimelineEnd;
using shell::kUnitsPerSecond;

using platform::Canvas;

namespace {

constexpr int kWidth = 1400;
constexpr int kHeight = 720;
constexpr const char* kFont = "DejaVu Sans";

struct Colour {
    double r, g, b;
};
// Lines and bars: distinct at a glance, also for the colour-blind.
constexpr Colour kSeries[] = {{0.12, 0.47, 0.71}, {1.00, 0.50, 0.05}, {0.17, 0.63, 0.17}, {0.84, 0.15, 0.16},
                              {0.58, 0.40, 0.74}, {0.55, 0.34, 0.29}, {0.89, 0.47, 0.76}, {0.50, 0.50, 0.50}};
// Scene windows: pale, neighbours different.
constexpr Colour kShades[] = {{0.90, 0.93, 1.00}, {1.00, 0.93, 0.86}, {0.90, 0.97, 0.88}, {1.00, 0.90, 0.90},
                              {0.94, 0.90, 0.98}, {0.98, 0.96, 0.84}, {0.88, 0.96, 0.97}, {0.93, 0.93, 0.93}};
// Run or file r's colour: the series' eight, then hues a golden angle apart at
// alternating brightness, so that no two of the runs a chart draws share one.
Colour SeriesColour(size_t r) {
    if (r < std::size(kSeries)) return kSeries[r];
    // Scaling the hue to 0..6 puts the colour sector in the whole part and the position inside it
    // in the fraction. Index 8 has hue 0.07 * 6 = 0.42, so sector 0 with f = 0.42; at value 0.55
    // this gives about (0.55, 0.31, 0.14), a brown.
    const double hue = std::fmod(0.07 + 0.6180339887 * static_cast<double>(r - std::size(kSeries)), 1.0) * 6;
    const double value = (r % 2 == 0) ? 0.55 : 0.80, saturation = 0.75;
    const double f = hue - std::floor(hue);
    const double p = value * (1 - saturation), q = value * (1 - saturation * f), t = value * (1 - saturation * (1 - f));
    switch (static_cast<int>(hue) % 6) {
    case 0: return {value, t, p};
    case 1: return {q, value, p};
    case 2: return {p, value, t};
    case 3: return {p, q, value};
    case 4: return {t, p, value};
    default: return {value, p, q};
    }
}
constexpr Colour kInk = {0.15, 0.15, 0.15};
constexpr Colour kGrey = {0.42, 0.42, 0.42};
constexpr Colour kGrid = {0.80, 0.80, 0.80};

// Edges in canvas units; bottom is the larger y, so Height is positive.
struct Area {
    double left, top, right, bottom;
    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
};

void SetColour(Canvas& canvas, Colour c, double alpha = 1) { platform::SetColour(canvas, c.r, c.g, c.b, alpha); }

enum class Align { Left, Centre, Right };

// Text with its baseline at y; text from a file (a renderer, a machine,
// a file's name) shows its control characters as escapes.
void Label(Canvas& canvas, double x, double y, const std::string& label, double size, Colour colour,
           Align align = Align::Left, bool bold = false) {
    const std::string text = core::Printable(label);
    platform::SetFont(canvas, kFont, size, bold);
    const double advance = platform::TextAdvance(canvas, text);
    if (align == Align::Centre) x -= advance / 2;
    if (align == Align::Right) x -= advance;
    SetColour(canvas, colour);
    platform::ShowText(canvas, x, y, text);
}

void Line(Canvas& canvas, double x0, double y0, double x1, double y1, Colour colour, double width) {
    SetColour(canvas, colour);
    platform::MoveTo(canvas, x0, y0);
    platform::LineTo(canvas, x1, y1);
    platform::Stroke(canvas, width);
}


// The most a value axis reaches: far above any frame time or frames per
// second a file may hold, and far below the largest double, so that its
// steps and coordinates stay finite.
constexpr double kMostAxis = 1e15;

// A figure as an axis takes it: NaN and below 0 as 0, beyond kMostAxis
// (infinity too) as kMostAxis.
double AxisFigure(double value) { return std::isnan(value) ? 0 : std::clamp(value, 0.0, kMostAxis); }

// 1, 2 or 5 times a power of ten, so that range / step is about `ticks`;
// a range that is no positive figure gets the step of a range of 1.
double NiceStep(double range, int ticks) {
    const double raw = (range > 0 ? AxisFigure(range) : 1.0) / ticks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (raw <= m * power) return m * power;
    return 10 * power;
}

// A grid value's label: whole above a step of 1, otherwise with as many
// decimals as the step needs (0.2 ms: one, 0.05 ms: two); steps of a
// million and more in the exponent's form.
std::string GridLabel(double value, double step) {
    char text[64];
    if (step >= 1e6) {
        std::snprintf(text, sizeof text, "%g", value);  // 2e+14, not fifteen digits
        return text;
    }
    const int decimals = step >= 1 ? 0 : std::min(15, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// An axis's top: `top` (at least 0) rounded up to whole steps of `step`,
// and one step at least, so that the axis has a height to divide by.
double AxisTop(double top, double step) { return std::max(step, std::ceil(AxisFigure(top) / step) * step); }

// The grid's values 0, step, 2 step ... up to the top (a thousandth of a
// step over it still counts), counted rather than summed, so that the
// loop ends whatever the figures: a few dozen lines at the most.
constexpr int kMostGridLines = 64;
int GridLines(double top, double step) {
    return std::min(kMostGridLines, static_cast<int>(std::floor(top / step + 1e-3)) + 1);
}

// Draws onto a PNG or SVG picture, by the name's ending, and writes the
// file whole (a failed write leaves an earlier chart as it was).
bool RenderToFile(const std::string& path, const std::function<void(Canvas&)>& draw) {
    const bool svg = core::HasEnding(path, ".svg");
    std::string bytes, error;
    if (!platform::DrawPicture(kWidth, kHeight, svg, draw, bytes, error)) {
        std::fprintf(stderr, "quorvel: chart: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return WriteWholeFile(path, bytes, "chart");
}

// Renderer, mode, clock, machine: one line under the title.
std::string RunLine(const RunDescription& run) {
    std::string line = (run.glRenderer.empty() ? std::string("unknown renderer") : run.glRenderer) + "  ·  " +
                       ModeSize(run) + "  ·  " + run.clockSource;
    if (run.pacedSwaps) line += "  ·  paced swaps";
    return line;
}

// Unknown parts are left out, and a separator is added only when something already stands before
// it. The line is empty when nothing is known.
std::string MachineLine(const RunDescription& run) {
    std::string line;
    if (!run.cpuModel.empty()) line += run.cpuModel + ", " + std::to_string(run.logicalCores) + " logical cores";
    if (!run.distribution.empty()) line += (line.empty() ? "" : "  ·  ") + run.distribution;
    if (!run.programVersion.empty()) line += (line.empty() ? "" : "  ·  ") + std::string("quorvel ") + run.programVersion;
    return line;
}

std::string ScoreTitle(const Results& results) {
    const RunSummary& s = results.summary;
    std::string title = "Quorvel frame times: " + std::to_string(results.runs[results.medianRun].score) + " quorvelPoints";
    if (s.runs > 1)
        title += " (median of " + std::to_string(s.runs) + " runs, " + std::to_string(s.min) + " to " +
                 std::to_string(s.max) + ", spread " + FigureText(s.spreadPercent, "%.1f") + " %)";
    return title;
}

// --- frame-time chart -----------------------------------------------------

// A run's scene of each of the program's scenes, found by name: a file
// edited by hand may hold its scenes in another order, lack one, repeat
// one (its first counts) or hold others.
std::array<const SceneResult*, effects::kSceneCount> ProgramScenes(const RunResults& run) {
    std::array<const SceneResult*, effects::kSceneCount> found{};
    for (const SceneResult& scene : run.scenes)
        for (size_t s = 0; s < effects::kSceneCount; ++s)
            if (!found[s] && scene.name == effects::kScenes[s].name) found[s] = &scene;
    return found;
}

struct TimeAxis {
    Area area;
    double yMax;
    double X(double t) const {
        return area.left + area.Width() * std::clamp(std::isnan(t) ? 0.0 : t, 0.0, double{kTimelineEnd}) / kTimelineEnd;
    }
    // Frame times far beyond the plot (which clips them) are held to a
    // thousand times its height: the lines to them keep their slope where
    // they cross it, and the coordinates stay within what the canvas draws.
    double Y(double ms) const {
        const double held = std::clamp(std::isnan(ms) ? 0.0 : ms, -1000 * yMax, 1000 * yMax);
        return area.bottom - area.Height() * held / yMax;
    }
};

// A scale that shows the bulk of the frames: a little above the 99.5th
// percentile of them all and above every scene's 99th percentile; the rare
// longer frames run off the top and are counted in a note.
double FrameTimeScale(const Results& results) {
    std::vector<float> all;
    for (const RunResults& run : results.runs)
        for (float ms : run.frameMs)
            if (!std::isnan(ms)) all.push_back(ms);  // NaN has no place in an order
    if (all.empty()) all.push_back(0);
    const size_t rank = std::min(all.size() - 1, static_cast<size_t>(0.995 * static_cast<double>(all.size())));
    std::nth_element(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(rank), all.end());
    double top = AxisFigure(all[rank] * 1.25);
    for (const SceneResult* s : ProgramScenes(results.runs[results.medianRun]))
        if (s) top = std::max(top, AxisFigure(s->p99Ms * 1.1));
    return AxisTop(top, NiceStep(std::max(top, 1.0), 6));
}

// Every scene's window shaded over the plot and a header above it with the
// scene's name, frames per second and 99th-percentile frame time.
void DrawSceneWindows(Canvas& canvas, const TimeAxis& axis, const RunResults& run) {
    const auto scenes = ProgramScenes(run);
    const double headerTop = axis.area.top - 50;
    for (size_t i = 0; i <= kSceneWindows.size(); ++i) {
        const bool closing = i == kSceneWindows.size();
        const double lo = closing ? core::kClosingFrom : std::max(0.0f, kSceneWindows[i].lo);
        const double hi = closing ? kTimelineEnd : kSceneWindows[i].hi;
        const double x0 = axis.X(lo), x1 = axis.X(hi), centre = (x0 + x1) / 2;
        SetColour(canvas, kShades[i % std::size(kShades)], 0.75);
        platform::FillRectangle(canvas, x0, headerTop, x1 - x0, axis.area.bottom - headerTop);
        if (closing) {
            Label(canvas, centre, headerTop + 14, "closing", 11, kGrey, Align::Centre, true);
            Label(canvas, centre, headerTop + 28, "not counted", 10, kGrey, Align::Centre);
            continue;
        }
        Label(canvas, centre, headerTop + 14, std::string(effects::kScenes[i].name), 11, kInk, Align::Centre, true);
        if (scenes[i] && scenes[i]->frames > 0) {
            Label(canvas, centre, headerTop + 28, FigureText(scenes[i]->fps, "%.1f fps"), 10, kInk, Align::Centre);
            Label(canvas, centre, headerTop + 41, FigureText(scenes[i]->p99Ms, "p99 %.1f ms"), 10, kGrey, Align::Centre);
        }
    }
}

void DrawTimeGrid(Canvas& canvas, const TimeAxis& axis) {
    const Area& a = axis.area;
    const double step = NiceStep(axis.yMax, 6);
    for (int line = 0; line < GridLines(axis.yMax, step); ++line) {
        const double ms = line * step;
        Line(canvas, a.left, axis.Y(ms), a.right, axis.Y(ms), kGrid, ms == 0 ? 1.0 : 0.5);
        Label(canvas, a.left - 6, axis.Y(ms) + 4, GridLabel(ms, step), 11, kGrey, Align::Right);
    }
    for (double t = 0; t <= kTimelineEnd; t += 200) {
        Line(canvas, axis.X(t), a.bottom, axis.X(t), a.bottom + 4, kGrey, 1);
        Label(canvas, axis.X(t), a.bottom + 17, FigureText(t, "%.0f"), 11, kGrey, Align::Centre);
    }
    for (double seconds = 0; seconds * kUnitsPerSecond <= kTimelineEnd; seconds += 20)
        Label(canvas, axis.X(seconds * kUnitsPerSecond), a.bottom + 31, FigureText(seconds, "%.0f s"), 10, kGrey, Align::Centre);
    const std::string timeAxis = FigureText(kUnitsPerSecond, "demo time T (%g units a second of music; seconds below)");
    Label(canvas, a.right, a.bottom + 48, timeAxis, 11, kGrey, Align::Right);
    platform::SaveState(canvas);
    platform::Translate(canvas, a.left - 44, (a.top + a.bottom) / 2);
    platform::Rotate(canvas, -std::numbers::pi / 2);
    Label(canvas, 0, 0, "frame time (ms)", 12, kGrey, Align::Centre);
    platform::RestoreState(canvas);
}

using LinePoint = std::pair<double, double>;  // x, y on the canvas

LinePoint FramePoint(const TimeAxis& axis, const RunResults& run, size_t f) {
    return {axis.X(run.demoTimes[f]), axis.Y(run.frameMs[f])};
}

size_t FrameCount(const RunResults& run) { return std::min(run.frameMs.size(), run.demoTimes.size()); }

// A band across a column, from one height to another: the line crosses the
// column four times.
void CrossColumn(std::vector<LinePoint>& points, double column, double from, double to) {
    for (int crossing = 0; crossing < 4; ++crossing) points.emplace_back(column + crossing / 3.0, crossing % 2 == 0 ? from : to);
}

// No run's demo times go back, but a file's may jump to and fro, leaving a
// point for every frame; past this many points (a run in time order gives
// at most six a column) the line is drawn as each column's band, left to
// right.
constexpr size_t kMostLinePoints = 20000;

std::vector<LinePoint> ColumnBands(const TimeAxis& axis, const RunResults& run) {
    const double left = std::floor(axis.area.left);
    std::vector<LinePoint> bands(static_cast<size_t>(axis.area.Width()) + 2, {HUGE_VAL, -HUGE_VAL});
    for (size_t f = 0; f < FrameCount(run); ++f) {
        const auto [x, y] = FramePoint(axis, run, f);
        auto& [top, bottom] = bands[static_cast<size_t>(std::clamp(std::floor(x) - left, 0.0, double(bands.size() - 1)))];
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    std::vector<LinePoint> points;
    for (size_t c = 0; c < bands.size(); ++c)
        if (bands[c].first <= bands[c].second) CrossColumn(points, left + static_cast<double>(c), bands[c].first, bands[c].second);
    return points;
}

// The points a run's line passes through. A fast run holds millions of
// frames, hundreds to a column of the plot, and a path of them all takes
// the rasteriser minutes. Such a column draws as a band from its shortest
// to its longest frame across its whole width, reached from the column's
// first frame and left from its last: the line keeps each column's extremes
// in their order (the M4 aggregation, Jugel et al., 2014), and crosses the
// column four times between them, as the frames' own zigzag covers it. A
// column of four frames or fewer keeps every frame.
std::vector<LinePoint> LinePoints(const TimeAxis& axis, const RunResults& run) {
    std::vector<LinePoint> points;
    const size_t frames = FrameCount(run);
    for (size_t first = 0; first < frames;) {
        const LinePoint start = FramePoint(axis, run, first);
        const double column = std::floor(start.first);
        size_t last = first, shortest = first, longest = first;
        double shortestY = start.second, longestY = start.second;  // y grows downwards
        LinePoint end = start;
        for (LinePoint next; last + 1 < frames && std::floor((next = FramePoint(axis, run, last + 1)).first) == column;) {
            end = next;
            ++last;
            if (next.second > shortestY) shortest = last, shortestY = next.second;
            if (next.second < longestY) longest = last, longestY = next.second;
        }
        if (last - first < 4) {
            for (size_t f = first; f <= last; ++f) points.push_back(FramePoint(axis, run, f));
        } else {
            points.push_back(start);
            if (shortest < longest) CrossColumn(points, column, shortestY, longestY);
            else CrossColumn(points, column, longestY, shortestY);
            points.push_back(end);
        }
        first = last + 1;
        if (points.size() > kMostLinePoints) return ColumnBands(axis, run);
    }
    return points;
}

void DrawRunLine(Canvas& canvas, const TimeAxis& axis, const RunResults& run, Colour colour, double alpha) {
    platform::SaveState(canvas);
    platform::ClipRectangle(canvas, axis.area.left, axis.area.top, axis.area.Width(), axis.area.Height());
    const std::vector<LinePoint> points = LinePoints(axis, run);
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == 0) platform::MoveTo(canvas, points[i].first, points[i].second);
        else platform::LineTo(canvas, points[i].first, points[i].second);
    }
    SetColour(canvas, colour, alpha);
    platform::Stroke(canvas, 0.8, true);
    platform::RestoreState(canvas);
}

// The runs' colours and scores, and how many frames ran off the top.
void DrawRunLegend(Canvas& canvas, const TimeAxis& axis, const Results& results) {
    double x = axis.area.right;
    size_t above = 0;
    float longest = 0;
    for (const RunResults& run : results.runs)
        for (float ms : run.frameMs)
            if (ms > axis.yMax) ++above, longest = std::max(longest, ms);
    if (above > 0)
        Label(canvas, axis.area.right - 6, axis.area.top + 16,
              std::to_string(above) + (above == 1 ? " frame" : " frames") + " above the scale, the longest " +
                  FigureText(longest, "%.0f ms"),
              11, kGrey, Align::Right);
    if (results.runs.size() < 2) return;
    const size_t shown = std::min<size_t>(results.runs.size(), 12);
    for (size_t r = shown; r-- > 0;) {
        const std::string text = "run " + std::to_string(r + 1) + ": " + std::to_string(results.runs[r].score);
        platform::SetFont(canvas, kFont, 11, false);
        x -= platform::TextAdvance(canvas, text) + 4;
        Label(canvas, x, axis.area.top - 60, text, 11, kInk);
        Line(canvas, x - 18, axis.area.top - 64, x - 4, axis.area.top - 64, SeriesColour(r), 3);
        x -= 24;
    }
}

void DrawFrameTimes(Canvas& canvas, const Results& results) {
    const RunDescription& run = results.run;
    Label(canvas, 70, 32, ScoreTitle(results), 20, kInk, Align::Left, true);
    Label(canvas, 70, 54, RunLine(run), 13, kInk);
    Label(canvas, 70, 73, MachineLine(run), 12, kGrey);
    TimeAxis axis{{70, 160, kWidth - 24.0, kHeight - 62.0}, FrameTimeScale(results)};
    DrawSceneWindows(canvas, axis, results.runs[results.medianRun]);
    DrawTimeGrid(canvas, axis);
    // Many runs overlap: each lighter, so that where they agree reads dark.
    const double alpha = results.runs.size() > 1 ? 0.7 : 0.9;
    for (size_t r = 0; r < results.runs.size(); ++r)
        DrawRunLine(canvas, axis, results.runs[r], SeriesColour(r), alpha);
    DrawRunLegend(canvas, axis, results);
    if (results.runs.size() > 1)
        Label(canvas, 70, axis.area.top - 60, "scene figures of the median run", 11, kGrey);
}

// --- comparison chart -------------------------------------------------------

// A file's figures of the program's scenes: its median run's scene, and
// where it holds several runs the spread of the scene's frames per second.
struct FileScenes {
    std::array<const SceneResult*, effects::kSceneCount> median{};
    std::array<std::optional<Spread>, effects::kSceneCount> fps;
};

FileScenes ScenesOf(const ComparedFile& file) {
    FileScenes scenes;
    scenes.median = ProgramScenes(file.results.runs[file.results.medianRun]);
    if (file.results.runs.size() < 2) return scenes;
    std::array<std::vector<double>, effects::kSceneCount> fps;
    for (const RunResults& run : file.results.runs) {
        const auto found = ProgramScenes(run);
        for (size_t s = 0; s < effects::kSceneCount; ++s)
            if (found[s]) fps[s].push_back(found[s]->fps);
    }
    for (size_t s = 0; s < effects::kSceneCount; ++s)
        if (!fps[s].empty()) scenes.fps[s] = Describe(fps[s]);
    return scenes;
}

// One panel of grouped bars: per scene, one bar per file.
// Bars of the median run; with `intervals`, a file of several runs shows
// the mean of its runs' frames per second with that mean's 95 % interval
// over it, so that every bar stands inside its own interval.
void DrawBarPanel(Canvas& canvas, const Area& a, const std::vector<ComparedFile>& files, const std::string& title,
                  double (*value)(const SceneResult&), bool intervals) {
    std::vector<FileScenes> scenesOf;
    for (const ComparedFile& f : files) scenesOf.push_back(ScenesOf(f));
    auto spread = [&](size_t f, size_t s) -> const Spread* {
        const std::optional<Spread>& fps = scenesOf[f].fps[s];
        return intervals && fps ? &*fps : nullptr;
    };
    auto bar = [&](size_t f, size_t s) -> std::optional<double> {
        if (const Spread* fps = spread(f, s)) return fps->mean;
        if (const SceneResult* scene = scenesOf[f].median[s]) return value(*scene);
        return std::nullopt;
    };
    const size_t scenes = kSceneWindows.size();
    double top = 0;
    for (size_t f = 0; f < files.size(); ++f) {
        for (size_t s = 0; s < scenes; ++s) {
            if (const auto v = bar(f, s)) top = std::max(top, *v);
            if (const Spread* fps = spread(f, s)) top = std::max(top, fps->ci95.high);
        }
    }
    top = AxisFigure(top);
    const double step = NiceStep(std::max(top, 1e-3), 5);
    const double yMax = AxisTop(top * 1.12, step);
    // A bar or a whisker beyond the scale stops at its top.
    auto y = [&](double v) { return a.bottom - a.Height() * std::min(AxisFigure(v), yMax) / yMax; };
    Label(canvas, a.left, a.top - 12, title, 14, kInk, Align::Left, true);
    for (int line = 0; line < GridLines(yMax, step); ++line) {
        const double v = line * step;
        Line(canvas, a.left, y(v), a.right, y(v), kGrid, v == 0 ? 1.0 : 0.5);
        Label(canvas, a.left - 6, y(v) + 4, GridLabel(v, step), 11, kGrey, Align::Right);
    }
    const double group = a.Width() / static_cast<double>(scenes);
    const double width = group * 0.8 / static_cast<double>(files.size());
    // The scenes in the order the timeline plays them.
    for (size_t place = 0; place < scenes; ++place) {
        const size_t s = shell::kScenesInTimelineOrder[place];
        const double groupLeft = a.left + group * static_cast<double>(place) + group * 0.1;
        Label(canvas, groupLeft + group * 0.4, a.bottom + 17, std::string(effects::kScenes[s].name), 11, kInk, Align::Centre);
        for (size_t f = 0; f < files.size(); ++f) {
            const std::optional<double> figure = bar(f, s);
            if (!figure || std::isnan(*figure)) continue;
            const double v = *figure;
            const double x = groupLeft + width * static_cast<double>(f);
            SetColour(canvas, SeriesColour(f));
            platform::FillRectangle(canvas, x + 1, y(v), width - 2, a.bottom - y(v));
            if (const Spread* fps = spread(f, s)) {
                // A whisker with caps, in ink, over the bar's middle.
                const Interval& ci = fps->ci95;
                const double centre = x + width / 2, cap = std::min(6.0, width / 4);
                Line(canvas, centre, y(ci.low), centre, y(ci.high), kInk, 1.5);
                Line(canvas, centre - cap, y(ci.low), centre + cap, y(ci.low), kInk, 1.5);
                Line(canvas, centre - cap, y(ci.high), centre + cap, y(ci.high), kInk, 1.5);
                continue;  // the interval says more than the figure
            }
            if (width >= 22)
                Label(canvas, x + width / 2, y(v) - 4, FigureText(v, v < 10 ? "%.1f" : "%.0f"), width >= 34 ? 10 : 8, kInk,
                      Align::Centre);
        }
    }
}

// Passed to DrawBarPanel as its `value`, to pick the figure that a panel shows.
double Fps(const SceneResult& s) { return s.fps; }
double P99(const SceneResult& s) { return s.p99Ms; }

void DrawComparison(Canvas& canvas, const std::vector<ComparedFile>& files) {
    const int32_t first = files.front().results.runs[files.front().results.medianRun].score;
    std::string title = "Quorvel comparison: ";
    // A capture's score counts its grid's frames, the same at any speed:
    // captures show their speed over all frames instead, and a capture
    // beside a real-time run shows no figure at all.
    size_t captures = 0;
    for (const ComparedFile& f : files) captures += IsCapture(f.results.run) ? 1 : 0;
    if (captures == files.size()) {
        const double firstFps = AllFramesFps(files.front().results.runs[files.front().results.medianRun]);
        for (size_t f = 0; f < files.size(); ++f) {
            const double fps = AllFramesFps(files[f].results.runs[files[f].results.medianRun]);
            title += (f > 0 ? "  ·  " : "") + FigureText(fps, "%.1f");
            if (f > 0 && firstFps > 0) title += FigureText(fps / firstFps, " (x%.2f)");
        }
        title += " frames per second over all frames";
    } else if (captures > 0) {
        title += "captures against real-time runs, whose scores do not compare";
    } else {
        for (size_t f = 0; f < files.size(); ++f) {
            const int32_t score = files[f].results.runs[files[f].results.medianRun].score;
            title += (f > 0 ? "  ·  " : "") + std::to_string(score);
            if (f > 0 && first != 0) title += FigureText(static_cast<double>(score) / first, " (x%.2f)");
        }
        title += " quorvelPoints";
    }
    Label(canvas, 70, 32, title, 20, kInk, Align::Left, true);
    // One legend line per file: its colour, name, renderer and mode.
    for (size_t f = 0; f < files.size() && f < 6; ++f) {
        const double y = 56 + 17 * static_cast<double>(f);
        SetColour(canvas, SeriesColour(f));
        platform::FillRectangle(canvas, 70, y - 10, 12, 12);
        Label(canvas, 88, y, files[f].name + ":  " + RunLine(files[f].results.run), 12, kInk);
    }
    const double top = 56 + 17 * static_cast<double>(std::min<size_t>(files.size(), 6)) + 40;
    const double middle = kWidth / 2.0;
    DrawBarPanel(canvas, {70, top, middle - 30, kHeight - 40.0}, files,
                 "frames per second (higher is faster; of runs: their mean, 95 % interval)", Fps,
                 true);
    DrawBarPanel(canvas, {middle + 50, top, kWidth - 24.0, kHeight - 40.0}, files,
                 "99th-percentile frame time, ms (lower is smoother)", P99, false);
}

// Where the platform draws no pictures, every chart says so.
bool NotInThisBuild(const std::string& path) {
    std::fprintf(stderr, "quorvel: chart: %s: charts are not in this build\n", path.c_str());
    return false;
}

}  // namespace

bool DrawFrameTimeChart(const Results& results, const std::string& path) {
    if (!ChartsAvailable()) return NotInThisBuild(path);
    if (!HoldsFrameTimes(results)) {
        std::fprintf(stderr, "quorvel: chart: %s: no frame times to draw (an earlier version's .csv results file "
                             "holds none)\n", path.c_str());
        return false;
    }
    return RenderToFile(path, [&](Canvas& canvas) { DrawFrameTimes(canvas, results); });
}

bool DrawComparisonChart(const std::vector<ComparedFile>& files, const std::string& path) {
    if (!ChartsAvailable()) return NotInThisBuild(path);
    // Returns without a message, unlike the other refusals here.
    if (files.empty()) return false;
    return RenderToFile(path, [&](Canvas& canvas) { DrawComparison(canvas, files); });
}

bool ChartsAvailable() { return platform::CanvasAvailable(); }

}  // namespace instruments
