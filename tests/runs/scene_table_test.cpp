// The scene table printed beside the benchmark's report, on worked figures.
#include "effects/scene_table.h"
#include "shell/benchmark.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Frames of 10 ms drawing star alone, then 20 ms drawing lens and
// rotatingText together: the worked figures of the table below.
shell::FrameLog TwoKindsOfFrames(effects::FrameCounters& counters) {
    shell::FrameLog log;
    for (int i = 0; i < 4; ++i) {
        const effects::FrameCounters before = counters;
        ++counters[effects::kStar];
        shell::RecordFrame(log, static_cast<float>(i), before, counters, 0.010);
    }
    for (int i = 0; i < 2; ++i) {
        const effects::FrameCounters before = counters;
        ++counters[effects::kLens];
        ++counters[effects::kRotatingText];
        shell::RecordFrame(log, static_cast<float>(500 + i), before, counters, 0.020);
    }
    return log;
}

TEST(SceneTable, FramesSpeedAndShareOfTheScorePerScene) {
    effects::FrameCounters counters{};
    const shell::FrameLog log = TwoKindsOfFrames(counters);
    // Weighted: star 4 / 1.438 = 2.7816, lens 2 * 1.5361 = 3.0722,
    // rotatingText 2 * 2.7933 = 5.5866; of their sum 11.4404.
    EXPECT_EQ(shell::FormatSceneTable(counters, log),
              "scene              frames  frames per second  share of the score\n"
              "  star                  4              100.0              24.3 %\n"
              "  lens                  2               50.0              26.9 %\n"
              "  rotatingText          2               50.0              48.8 %\n"
              "  tunnel                0                  -               0.0 %\n"
              "  platform              0                  -               0.0 %\n"
              "  android               0                  -               0.0 %\n"
              "  city                  0                  -               0.0 %\n"
              "  all frames            6               75.0             100.0 %\n");
    // No scene drawn (fly mode): no share of a score of 0.
    const std::string none = shell::FormatSceneTable(effects::FrameCounters{}, shell::FrameLog{});
    EXPECT_NE(none.find("\n  star                  0                  -                   -\n"), std::string::npos) << none;
}

}  // namespace
