// A run that is repeated, or looked at in between, goes on as if it were
// not: every --loop cycle starts from the state start-up left, and a picture
// drawn for an --at moment between two grid frames changes nothing after it.
// Captures of the generated pack, where sparks, flares and the landscape
// camera carry over from frame to frame.
#include "instruments/results.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using testsupport::RunQuorvel;

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 3;
const std::string kSmallHeadless = "--headless --mode=160x120x32 ";

std::string ReportLine(const std::string& text) {
    const size_t at = text.find("Benchmarking result : [");
    return at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at);
}

// Grid frame k of a capture at fps frames per second, as the clock makes it.
float GridTime(int k, int fps) { return static_cast<float>(14.7 * k / fps); }

std::string TimeList(const std::vector<float>& times) {
    std::string list;
    char number[32];
    for (float t : times) {
        std::snprintf(number, sizeof number, "%.9g", static_cast<double>(t));
        if (!list.empty()) list += ',';
        list += number;
    }
    return list;
}

TEST(Repeat, LoopCyclesOfACaptureAreIdenticalFrameForFrame) {
    testsupport::ScratchDir dir;
    testsupport::CopyPack(QV_PACK_DIR);
    const auto run = RunQuorvel(kSmallHeadless + "--capture=- --fps=1 --loop=2", "frames.raw");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<uint8_t> frames = testsupport::ReadFile("frames.raw");
    ASSERT_EQ(frames.size() % (2 * kFrameBytes), 0u);
    const size_t perCycle = frames.size() / kFrameBytes / 2;
    ASSERT_GT(perCycle, 195u);
    int differing = 0;
    size_t first = 0;
    for (size_t k = 0; k < perCycle; ++k) {
        const auto a = frames.begin() + static_cast<ptrdiff_t>(k * kFrameBytes);
        const auto b = a + static_cast<ptrdiff_t>(perCycle * kFrameBytes);
        if (!std::equal(a, a + static_cast<ptrdiff_t>(kFrameBytes), b) && differing++ == 0) first = k;
    }
    EXPECT_EQ(differing, 0) << "first differing frame " << first << " of " << perCycle;
    // Both cycles' reports show the same score.
    const size_t second = run.err.find("Benchmarking result", run.err.find("Benchmarking result") + 1);
    ASSERT_NE(second, std::string::npos) << run.err;
    EXPECT_EQ(ReportLine(run.err), ReportLine(run.err.substr(second)));
}

TEST(Repeat, PicturesDrawnAsideLeaveTheRunAsItWas) {
    testsupport::ScratchDir dir;
    testsupport::CopyPack(QV_PACK_DIR);
    constexpr int kFps = 1;
    // Grid frames in the star, lens, tunnel and city windows; the results
    // file has both runs play to the end and report.
    const std::vector<int> gridFrames = {25, 40, 68, 170};
    std::vector<float> plain, extra;
    for (int k : gridFrames) plain.push_back(GridTime(k, kFps));
    // Ten to twenty moments between the grid frames before each of them.
    for (auto [lo, hi] : {std::pair{15, 25}, {31, 40}, {58, 68}, {150, 170}})
        for (int k = lo; k < hi; ++k) extra.push_back(GridTime(k, kFps) + 3.1f);
    extra.insert(extra.end(), plain.begin(), plain.end());
    std::sort(extra.begin(), extra.end());

    const std::string args = kSmallHeadless + "--fps=1 ";
    const auto a = RunQuorvel(args + "--capture=plain --results=plain.json --at=" + TimeList(plain));
    const auto b = RunQuorvel(args + "--capture=extra --results=extra.json --at=" + TimeList(extra));
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    ASSERT_FALSE(ReportLine(a.out).empty()) << a.out;
    EXPECT_EQ(ReportLine(a.out), ReportLine(b.out));
    for (float t : plain) {
        char name[32];
        std::snprintf(name, sizeof name, "at-%08.3f.png", static_cast<double>(t));
        const auto picture = testsupport::ReadFile(std::string("plain/") + name);
        ASSERT_FALSE(picture.empty()) << name;
        EXPECT_TRUE(picture == testsupport::ReadFile(std::string("extra/") + name)) << name << " differs";
    }
    // The results file counts the same frames.
    instruments::Results plainResults, extraResults;
    std::string error;
    ASSERT_TRUE(instruments::ReadResultsFile("plain.json", plainResults, error)) << error;
    ASSERT_TRUE(instruments::ReadResultsFile("extra.json", extraResults, error)) << error;
    ASSERT_EQ(plainResults.runs.size(), 1u);
    ASSERT_EQ(extraResults.runs.size(), 1u);
    ASSERT_FALSE(plainResults.runs[0].scenes.empty());
    ASSERT_EQ(plainResults.runs[0].scenes.size(), extraResults.runs[0].scenes.size());
    for (size_t i = 0; i < plainResults.runs[0].scenes.size(); ++i)
        EXPECT_EQ(plainResults.runs[0].scenes[i].frames, extraResults.runs[0].scenes[i].frames) << plainResults.runs[0].scenes[i].name;
}

}  // namespace
