// Every timed scene written once: its index, its name, its weight in the
// benchmark's score, its loader with the loading-screen steps it takes and
// its renderer. The timeline's calls, the frame counters, the score, the
// results files, the start-up loads and the scene bench all read these rows.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace effects {

// The timed scenes by their row of kScenes, which is also their entry of
// the frame counters and what the timeline's rows name. The order is the
// one the score adds the counters in, the results files list the scenes in
// and start-up loads them in.
enum SceneIndex : size_t { kStar, kLens, kRotatingText, kTunnel, kPlatform, kAndroid, kCity, kSceneIndexEnd };
inline constexpr size_t kSceneCount = kSceneIndexEnd;

// One frame counter per timed scene, indexed by SceneIndex; each scene's
// renderer adds 1 to its own entry as its last step.
using FrameCounters = std::array<int32_t, kSceneCount>;
extern FrameCounters SceneFrameCounters;

// A counter's weight in the score: its frames times the factor, or divided
// by it (a division is not the product with the reciprocal in floating point).
struct ScoreWeight {
    double factor;
    bool divides;
};

struct SceneRow {
    SceneIndex scene;                 // the row's own index: the rows stand in the index's order
    std::string_view name;            // its counter's name in reports, results files and listings
    ScoreWeight weight;
    void (*load)();                   // run once at start-up, in the rows' order
    int32_t loadSteps;                // the loading-screen steps the loader takes with the pack
    bool flyMode;                     // loaded in fly mode too (its data is the flight's)
    // The renderer with the arguments the timeline passes; only the
    // rotating-text scene takes a second one.
    void (*draw)(float first, float second);
};

extern const std::array<SceneRow, kSceneCount> kScenes;

}  // namespace effects
