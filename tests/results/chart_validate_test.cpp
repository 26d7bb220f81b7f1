// Frame-time and comparison charts as files, and the measure that validation
// compares pictures by.
#include "instruments/chart.h"
#include "instruments/validate.h"
#include "platform/png_codec.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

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

bool PngSize(const std::string& path, unsigned& width, unsigned& height) {
    core::RgbImage image;
    if (!platform::ReadPngFile(path, image)) return false;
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
        if (!platform::ReadPngFile(path, image)) return -1;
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
