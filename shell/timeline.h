// The demo's fixed timeline: rows, each a window of demo time, a call and
// its argument expressions, walked top to bottom every frame.
#pragma once

#include "core/scene_bounds.h"
#include "effects/scene_table.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

inline constexpr float kTimelineEnd = core::kTimelineEnd;

// What a row calls: a scene of effects::kScenes, named by its index, the
// closing picture or a fade.
struct TimelineCall {
    enum class Kind : uint8_t { Scene, ClosingPicture, Fade };
    Kind kind = Kind::Fade;
    effects::SceneIndex scene = effects::kSceneIndexEnd;  // the scene, for a scene call

    static const TimelineCall ClosingPicture;
    static const TimelineCall Fade;
    bool operator==(const TimelineCall&) const = default;
};
inline constexpr TimelineCall TimelineCall::ClosingPicture{TimelineCall::Kind::ClosingPicture};
inline constexpr TimelineCall TimelineCall::Fade{TimelineCall::Kind::Fade};

constexpr TimelineCall SceneCall(effects::SceneIndex scene) { return {TimelineCall::Kind::Scene, scene}; }

// The most calls one moment can make; the timeline checks at compile time
// that its rows stay within it.
inline constexpr size_t kMostCallsAtOnce = 8;

// One call a frame makes: the table row (from 1), what is called and the
// arguments exactly as passed (rounded to float).
struct TimelineStep {
    int row = 0;
    TimelineCall call = TimelineCall::Fade;
    int argCount = 0;
    std::array<float, 2> args{};
};

struct TimelineFrame {
    std::array<TimelineStep, kMostCallsAtOnce> steps{};
    int count = 0;
};

// The calls due at demo time t, in table order (nothing after the end).
TimelineFrame TimelineAt(float t);
// Makes the calls due at t.
void RunTimeline(float t);

// Each scene's window of demo time, in the scene table's order, for the
// instruments and tests.
struct SceneWindow {
    TimelineCall call;
    float lo;  // window lo < T <= hi; the first row is T < hi (lo is minus infinity)
    float hi;
};
extern const std::array<SceneWindow, effects::kSceneCount> kSceneWindows;

// The scenes in the order the timeline plays them (android before
// platform, unlike the scene table), for every table and chart that lists
// them.
extern const std::array<effects::SceneIndex, effects::kSceneCount> kScenesInTimelineOrder;

// Draws scene i of the table as the timeline does at demo time t, whether
// or not its window is open there (the scene bench).
void DrawSceneAt(size_t scene, float t);

std::string_view TimelineCallName(TimelineCall call);
// The table as text, one row a line (--list-scenes).
std::string DescribeTimeline();

}  // namespace shell
