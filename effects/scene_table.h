// Every timed scene written once: its name, its frame counter, its weight in
// the benchmark's score, its loader and its renderer. The timeline's calls,
// the score, the results files, the start-up loads and the scene bench all
// read these rows.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace effects {

// One frame counter per timed scene; each scene's renderer adds 1 as its last step.
struct FrameCounters {
    int32_t star = 0;
    int32_t lens = 0;
    int32_t rotatingText = 0;
    int32_t tunnel = 0;
    int32_t platform = 0;
    int32_t android = 0;
    int32_t city = 0;
};
extern FrameCounters SceneFrameCounters;

// A counter's weight in the score: its frames times the factor, or divided
// by it (a division is not the product with the reciprocal in floating point).
struct ScoreWeight {
    double factor;
    bool divides;
};

struct SceneRow {
    std::string_view name;            // its counter's name in reports, results files and listings
    int32_t FrameCounters::*counter;  // the counter its renderer adds to
    ScoreWeight weight;
    void (*load)();                   // run once at start-up, in the rows' order
    bool flyMode;                     // loaded in fly mode too (its data is the flight's)
    // The renderer with the arguments the timeline passes; only the
    // rotating-text scene takes a second one.
    void (*draw)(float first, float second);
};

inline constexpr size_t kSceneCount = 7;
// In the order the score adds the counters, the results files list the
// scenes and start-up loads them.
extern const std::array<SceneRow, kSceneCount> kScenes;

// The frames counted in each row's counter, in the rows' order.
std::array<int32_t, kSceneCount> CounterValues(const FrameCounters& counters);

}  // namespace effects
