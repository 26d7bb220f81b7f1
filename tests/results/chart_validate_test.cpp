// Frame-time and comparison charts as files, and the measure that validation
// compares pictures by.
#include "instruments/chart.h"
#include "instruments/validate.h"
#include "platform/png_codec.h"
#include "tests/support/png_file.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

instruments::Results OneRun() {
    std::vector<shell::RunRecord> runs(1);
    effects::FrameCounters counters{};
    for (int i = 0; i < 2900; i += 5) {
        const effects::FrameCounters before = counters;
        ++counters[effects::kStar];
        shell::RecordFrame(runs[0].frames, static_cast<float>(i), before, counters, 0.01 + (i % 50) / 5000.0);
    }
    runs[0].counters = counters;
    instruments::RunDescription run;
    run.glRenderer = "llvmpipe";
    run.width = 640;
    run.height = 480;
    run.colourBits = 32;
    return instruments::CollectResults(run, runs);
}

// An SVG chart as drawn, its surfaces' numbers (counted across the
// process's pictures) left out.
std::string Drawn(const std::string& path) {
    const auto bytes = testsupport::ReadFile(path);
    std::string svg(bytes.begin(), bytes.end());
    for (size_t at = 0; (at = svg.find("surface", at)) != std::string::npos;) {
        at += 7;
        const size_t digits = svg.find_first_not_of("0123456789", at);
        svg.erase(at, digits - at);
    }
    return svg;
}

bool PngSize(const std::string& path, unsigned& width, unsigned& height) {
    core::RgbImage image;
    if (!testsupport::ReadPngPicture(path, image)) return false;
    width = static_cast<unsigned>(image.width);
    height = static_cast<unsigned>(image.height);
    return true;
}

TEST(Chart, PngOrSvgByTheNamesEnding) {
    testsupport::ScratchDir dir;
    const instruments::Results results = OneRun();
    ASSERT_TRUE(instruments::DrawFrameTimeChart(results, "times.png"));
    unsigned width = 0, height = 0;
    ASSERT_TRUE(PngSize("times.png", width, height));
    EXPECT_EQ(width, 1400u);
    EXPECT_EQ(height, 720u);
    ASSERT_TRUE(instruments::DrawFrameTimeChart(results, "times.svg"));
    const auto svg = testsupport::ReadFile("times.svg");
    EXPECT_NE(std::string(svg.begin(), svg.end()).find("<svg"), std::string::npos);
    ASSERT_TRUE(instruments::DrawComparisonChart({{"a.json", results}, {"b.json", results}}, "compare.png"));
    EXPECT_TRUE(PngSize("compare.png", width, height));
}

// A comparison of several runs draws over each bar the interval of the
// scene's mean: five runs whose star scene ran at 10, 10, 10, 100 and 100
// frames per second have a median-run bar at 10 and an interval reaching
// far above it, a whisker in ink down the bar's middle (x 113 of 1400 for a
// single file, above the bar's top at y 623 of 720); one run draws none.
TEST(Chart, AComparisonDrawsTheIntervalsOfSeveralRuns) {
    testsupport::ScratchDir dir;
    instruments::Results runs = OneRun();
    const instruments::RunResults first = runs.runs[0];
    runs.runs.clear();
    const double starFps[] = {10, 10, 10, 100, 100};
    for (int k = 0; k < 5; ++k) {
        instruments::RunResults run = first;
        run.score = k;  // the median run is the third, at 10
        run.scenes[0].fps = starFps[k];
        runs.runs.push_back(run);
    }
    instruments::SummariseResults(runs);
    auto inkDownTheStarBar = [](const std::string& path) {
        core::RgbImage image;
        if (!testsupport::ReadPngPicture(path, image)) return -1;
        const std::vector<uint8_t>& rgb = image.pixels;
        int ink = 0;
        // Between the panel's title and the bar's own label.
        for (unsigned y = 130; y < 600; ++y)
            for (unsigned x = 111; x <= 115; ++x) {
                const uint8_t* p = &rgb[(y * static_cast<unsigned>(image.width) + x) * 3];
                // Ink or its antialiased grey, not the blue of the bar.
                ink += p[0] < 150 && p[2] < 150 && std::abs(p[0] - p[2]) < 30;
            }
        return ink;
    };
    ASSERT_TRUE(instruments::DrawComparisonChart({{"runs.json", runs}}, "runs.png"));
    instruments::Results one = runs;
    one.runs = {runs.runs[2]};
    instruments::SummariseResults(one);
    ASSERT_TRUE(instruments::DrawComparisonChart({{"one.json", one}}, "one.png"));
    EXPECT_GT(inkDownTheStarBar("runs.png"), 300);
    EXPECT_LT(inkDownTheStarBar("one.png"), 40);  // its bar stands taller, with the label "10" over it
}

TEST(Chart, NothingToDrawOrNowhereToWriteIsRefused) {
    testsupport::ScratchDir dir;
    instruments::Results noFrames = OneRun();
    noFrames.runs[0].frameMs.clear();
    noFrames.runs[0].demoTimes.clear();
    EXPECT_FALSE(instruments::DrawFrameTimeChart(noFrames, "none.png"));
    testsupport::WriteFile("plain", std::string("a file, not a directory"));
    EXPECT_FALSE(instruments::DrawFrameTimeChart(OneRun(), "plain/dir/times.png"));
    EXPECT_FALSE(instruments::DrawFrameTimeChart(OneRun(), "plain/times.svg"));
}

// Every run of a chart has a colour of its own, past the series' eight too:
// the SVG strokes each run's line, and its mark in the legend, in its own.
TEST(Chart, EachRunHasItsOwnColour) {
    testsupport::ScratchDir dir;
    instruments::Results runs = OneRun();
    const instruments::RunResults first = runs.runs[0];
    constexpr size_t kRuns = 12;
    runs.runs.assign(kRuns, first);
    instruments::SummariseResults(runs);
    ASSERT_TRUE(instruments::DrawFrameTimeChart(runs, "runs.svg"));
    const auto bytes = testsupport::ReadFile("runs.svg");
    const std::string svg(bytes.begin(), bytes.end());
    std::set<std::string> lineColours;
    // A run's line: style="fill:none;stroke-width:0.8;...;stroke:rgb(R%,G%,B%);...".
    for (size_t at = 0; (at = svg.find("stroke-width:0.8;", at)) != std::string::npos; ++at) {
        const size_t end = svg.find('"', at), colour = svg.find("stroke:rgb(", at);
        if (colour < end) lineColours.insert(svg.substr(colour, svg.find(')', colour) - colour));
    }
    EXPECT_EQ(lineColours.size(), kRuns);
}

// Every axis and grid ends, whatever the figures: frame times and frames
// per second all 0 (a file whose frame times are missing reads so), below
// 0, NaN, infinite or far beyond any run. Each chart is drawn, with a few
// grid lines (kGrid's grey in the SVG) and not a runaway count of them.
TEST(Chart, AxesEndOnAnyFigures) {
    testsupport::ScratchDir dir;
    struct Case {
        const char* what;
        float ms;
        double fps;
    };
    const Case cases[] = {
        {"zero", 0, 0},
        {"negative", -5, -5},
        {"NaN", std::nanf(""), std::nan("")},
        {"infinite", INFINITY, INFINITY},
        {"huge", 3e38f, 1e300},
    };
    auto gridLines = [](const std::string& path) {
        const auto bytes = testsupport::ReadFile(path);
        const std::string svg(bytes.begin(), bytes.end());
        size_t lines = 0;
        for (size_t at = 0; (at = svg.find("stroke:rgb(80%,80%,80%)", at)) != std::string::npos; ++at) ++lines;
        return lines;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        instruments::Results results = OneRun();
        for (float& ms : results.runs[0].frameMs) ms = c.ms;
        for (instruments::SceneResult& scene : results.runs[0].scenes) scene.fps = c.fps, scene.p99Ms = c.ms;
        ASSERT_TRUE(instruments::DrawFrameTimeChart(results, "times.svg"));
        EXPECT_GE(gridLines("times.svg"), 2u);
        EXPECT_LE(gridLines("times.svg"), 20u);
        instruments::Results several = results;
        several.runs.push_back(results.runs[0]);
        ASSERT_TRUE(instruments::DrawComparisonChart({{"a.json", results}, {"b.json", several}}, "compare.svg"));
        EXPECT_GE(gridLines("compare.svg"), 4u);  // both panels
        EXPECT_LE(gridLines("compare.svg"), 40u);
    }
}

// Text from a file is drawn with its control characters as escapes: a
// renderer, a machine and a file's name holding ESC, CR and LF draw as the
// same text with the escapes written out.
TEST(Chart, TextFromAFileIsDrawnEscaped) {
    testsupport::ScratchDir dir;
    auto withText = [](const std::string& text) {
        instruments::Results results = OneRun();
        results.run.glRenderer = "llvmpipe" + text;
        results.run.cpuModel = "CPU" + text;
        results.run.distribution = "Debian" + text;
        return results;
    };
    const instruments::Results raw = withText("\x1b[2J\r\n"), written = withText("\\x1b[2J\\r\\n");
    ASSERT_TRUE(instruments::DrawFrameTimeChart(raw, "raw.svg"));
    ASSERT_TRUE(instruments::DrawFrameTimeChart(written, "written.svg"));
    EXPECT_EQ(Drawn("raw.svg"), Drawn("written.svg"));
    ASSERT_TRUE(instruments::DrawComparisonChart({{"a\x1b[2J.json", raw}, {"b.json", raw}}, "raw.svg"));
    ASSERT_TRUE(instruments::DrawComparisonChart({{"a\\x1b[2J.json", written}, {"b.json", written}}, "written.svg"));
    EXPECT_EQ(Drawn("raw.svg"), Drawn("written.svg"));
}

// A fast run puts dozens of frames into each column of the plot (here
// 100,000 frames, 10 and 20 ms in turn, about 77 a column). Such a column
// draws as one even band across its width, and a single longer frame in it
// (24 ms, at T = 1500.5, column 745 of 1400) still reaches above the band.
TEST(Chart, ADenseRunDrawsAnEvenBandAndKeepsItsLongestFrames) {
    testsupport::ScratchDir dir;
    instruments::Results results = OneRun();
    instruments::RunResults& run = results.runs[0];
    constexpr int kFrames = 100000;
    run.demoTimes.clear();
    run.frameMs.clear();
    for (int f = 0; f < kFrames; ++f) {
        run.demoTimes.push_back(2900.0f * static_cast<float>(f) / kFrames);
        run.frameMs.push_back(f % 2 == 0 ? 10.0f : 20.0f);
    }
    const auto spike = std::lower_bound(run.demoTimes.begin(), run.demoTimes.end(), 1500.5f) - run.demoTimes.begin();
    run.frameMs[static_cast<size_t>(spike)] = 24;
    ASSERT_TRUE(instruments::DrawFrameTimeChart(results, "dense.png"));
    core::RgbImage picture;
    ASSERT_TRUE(testsupport::ReadPngPicture("dense.png", picture));
    const auto pixel = [&](int x, int y) {
        const uint8_t* p = &picture.pixels[(static_cast<size_t>(y) * picture.width + x) * 3];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const auto apart = [](std::array<int, 3> a, std::array<int, 3> b) {
        return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
    };
    // The band of a column: the rows of the plot (160 to 658) that the line
    // covers, against the scene's shade above it.
    const auto bandTop = [&](int x) {
        for (int y = 165; y < 658; ++y)
            if (apart(pixel(x, y), pixel(x, 165)) > 30) return y;
        return 658;
    };
    const int top = bandTop(700), bottom = [&] {
        int y = 657;
        while (y > top && apart(pixel(700, y), pixel(700, 165)) <= 30) --y;
        return y;
    }();
    ASSERT_GT(bottom - top, 100) << top << " to " << bottom;
    EXPECT_LT(bandTop(745), top - 40) << "the 24 ms frame";
    // Even across: the columns 680 to 720 alike, at the band's middle.
    const int middle = (top + bottom) / 2;
    for (int x = 680; x <= 720; ++x)
        EXPECT_LE(apart(pixel(x, middle), pixel(700, middle)), 3) << "column " << x << ", row " << middle;

    // Demo times that jump to and fro (a file's, never a run's) give no
    // point a frame either: the line holds a band a column, as the SVG's
    // size shows (a point a frame takes 2 MB).
    for (int f = 0; f < kFrames; ++f) run.demoTimes[static_cast<size_t>(f)] = f % 2 == 0 ? 0.0f : 2800.0f * f / kFrames;
    ASSERT_TRUE(instruments::DrawFrameTimeChart(results, "jumps.svg"));
    EXPECT_LT(testsupport::ReadFile("jumps.svg").size(), 600u * 1024);
}

// The frame-time chart pairs a file's scenes with the timeline's by name:
// a file holding them in another order, or with one of another program
// among them, draws the chart of the file in the program's order.
TEST(Chart, AFrameTimeChartFindsTheScenesByName) {
    testsupport::ScratchDir dir;
    instruments::Results ordered = OneRun();
    for (size_t i = 0; i < ordered.runs[0].scenes.size(); ++i) {
        instruments::SceneResult& scene = ordered.runs[0].scenes[i];
        scene.frames = 100;
        scene.fps = 10.0 + static_cast<double>(i);
        scene.p99Ms = 20.0 + static_cast<double>(i);
    }
    instruments::Results shuffled = ordered;
    std::vector<instruments::SceneResult>& scenes = shuffled.runs[0].scenes;
    std::reverse(scenes.begin(), scenes.end());
    scenes.insert(scenes.begin() + 2, instruments::SceneResult{"town", 100, 1, 99, 1, 1, 1, 99, 1, 1});
    ASSERT_TRUE(instruments::DrawFrameTimeChart(ordered, "ordered.svg"));
    ASSERT_TRUE(instruments::DrawFrameTimeChart(shuffled, "shuffled.svg"));
    EXPECT_EQ(Drawn("ordered.svg"), Drawn("shuffled.svg"));
}

// The comparison chart's groups stand in the timeline's order too: of a
// file whose android scene alone ran at 100 frames per second, the tall bar
// is the fifth group's (its bar 457 of 1400 across, 207 to 680 down; the
// others' reach 444), not the sixth's, platform's.
TEST(Chart, AComparisonsScenesStandInTheTimelinesOrder) {
    testsupport::ScratchDir dir;
    instruments::Results results = OneRun();
    for (instruments::SceneResult& scene : results.runs[0].scenes) scene.fps = scene.name == "android" ? 100 : 50;
    ASSERT_TRUE(instruments::DrawComparisonChart({{"a.json", results}}, "order.png"));
    core::RgbImage image;
    ASSERT_TRUE(testsupport::ReadPngPicture("order.png", image));
    auto blue = [&](unsigned x, unsigned y) {
        const uint8_t* p = &image.pixels[(y * static_cast<unsigned>(image.width) + x) * 3];
        return p[2] > 150 && p[0] < 80;  // the first file's colour, 0.12 0.47 0.71
    };
    EXPECT_TRUE(blue(457, 300));   // android's bar, fifth
    EXPECT_FALSE(blue(542, 300));  // platform's, sixth, stops lower
    EXPECT_TRUE(blue(542, 500));
}

TEST(Validate, PsnrOfWorkedCases) {
    instruments::RgbImage a{2, 2, std::vector<uint8_t>(12, 100)};
    instruments::RgbImage b = a;
    EXPECT_TRUE(std::isinf(instruments::PicturePsnrDb(a, b)));
    b.pixels.assign(12, 101);  // every byte off by one: 20 log10(255)
    EXPECT_NEAR(instruments::PicturePsnrDb(a, b), 48.1308, 1e-4);
    b = a;
    b.pixels[7] = 0;  // one byte off by 100 of 12: MSE 10000 / 12
    EXPECT_NEAR(instruments::PicturePsnrDb(a, b), 10 * std::log10(255.0 * 255 * 12 / 10000), 1e-9);
}

TEST(Validate, MomentsCoverTheContactSheetAFadeAndTheEdges) {
    const std::vector<float> times = instruments::ValidationTimes();
    EXPECT_EQ(times.size(), 15u);  // with the loading screen, 16 moments
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    for (float t : {218.0f, 436.0f, 538.0f, 632.0f, 847.0f, 2375.0f, 2800.0f})
        EXPECT_NE(std::find(times.begin(), times.end(), t), times.end()) << t;
}

}  // namespace
