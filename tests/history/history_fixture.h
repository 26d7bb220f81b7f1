// Results as the history tests make them: a run's description with every
// field set to a value of its own, and runs whose scene figures follow a
// given frame rate.
#pragma once

#include "effects/scene_table.h"
#include "instruments/history_store.h"
#include "instruments/results.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

// One entry of `runs` runs; scene k of run r draws at `fps[r] * (1 + k / 10)`
// frames per second, and the score follows the first scene's rate.
inline instruments::Results SampleResults(const std::vector<double>& fps, const std::string& machine = "cpu A",
                                          const std::string& renderer = "llvmpipe", int width = 640) {
    instruments::Results results;
    instruments::RunDescription& d = results.run;
    d.commandLine = "quorvel --headless --results=r.json";
    d.glVendor = "Mesa";
    d.glRenderer = renderer;
    d.glVersion = "4.5 (Compatibility Profile) Mesa 22.3.6";
    d.width = width;
    d.height = width * 3 / 4;
    d.colourBits = 32;
    d.fullScreen = true;
    d.clockSource = "system millisecond timer";
    d.programVersion = "1.0 (abc1234)";
    d.cpuModel = machine;
    d.logicalCores = 15;
    d.memoryMiB = 24000;
    d.kernel = "6.1.0";
    d.distribution = "Debian GNU/Linux 12";
    d.videoDriver = "offscreen";
    d.audioDriver = "dummy";
    d.pacedSwaps = true;
    d.packSha256 = std::string(64, 'a');
    d.musicSha256 = std::string(64, 'b');
    d.packPath = "/usr/share/games/quorvel/Quorvel.yip";
    d.musicPath = "/usr/share/games/quorvel/Quorvel.mp3";
    d.drawnWidth = width - 1;
    d.drawnHeight = width * 3 / 4 - 1;
    d.looseFiles = {{"keret.raw", 786432, std::string(64, 'c')}, {"logo.raw", 1024, std::string(64, 'd')}};
    results.rule = {3, true, 1.5};
    results.stopReason = "steady: 1.2 % after 3 runs";
    for (size_t r = 0; r < fps.size(); ++r) {
        instruments::RunResults run;
        run.score = static_cast<int32_t>(fps[r] * 10);
        for (size_t k = 0; k < effects::kSceneCount; ++k) {
            instruments::SceneResult s;
            s.name = std::string(effects::kScenes[k].name);
            s.fps = fps[r] * (1 + static_cast<double>(k) / 10);
            s.seconds = 20 + static_cast<double>(k);
            s.frames = static_cast<int32_t>(s.fps * s.seconds);
            s.minMs = 1000 / s.fps / 2;
            s.meanMs = 1000 / s.fps;
            s.maxMs = 2000 / s.fps;
            s.p99Ms = 1900 / s.fps;
            s.points = s.frames / 7.0;
            s.onePercentLowFps = s.fps / 2;
            run.scenes.push_back(s);
        }
        const std::string day = std::string("2026-01-0").append(std::to_string(r % 9 + 1));
        run.before = {0.5 + static_cast<double>(r), std::nullopt, day + "T10:00:00Z"};
        run.after = {std::nullopt, 12.25, day + "T10:03:17Z"};
        results.runs.push_back(run);
    }
    instruments::SummariseResults(results);
    return results;
}

// Every entry of the history, or none after a failure of the test.
inline std::vector<instruments::HistoryEntry> HistoryEntries(const std::string& name) {
    instruments::History history;
    std::string error;
    std::vector<instruments::HistoryEntry> entries;
    EXPECT_TRUE(instruments::OpenHistory(name, false, history, error)) << error;
    if (history.db) {
        EXPECT_TRUE(instruments::ReadEntries(history, entries, error)) << error;
    }
    instruments::CloseHistory(history);
    return entries;
}

}  // namespace testsupport
