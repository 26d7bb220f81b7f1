// The demo's fixed timeline: twenty rows, each a window of demo time, a call
// and its argument expressions, walked top to bottom every frame.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

inline constexpr float kTimelineEnd = 2900.0f;

enum class TimelineCall { Star, Lens, RotatingText, Tunnel, Android, Platform, City, ClosingPicture, Fade };

// One call a frame makes: the table row (1..20), what is called and the
// arguments exactly as passed (rounded to float).
struct TimelineStep {
    int row = 0;
    TimelineCall call = TimelineCall::Fade;
    int argCount = 0;
    std::array<float, 2> args{};
};

struct TimelineFrame {
    std::array<TimelineStep, 20> steps{};
    int count = 0;
};

// The calls due at demo time t, in table order (nothing after the end).
TimelineFrame TimelineAt(float t);
// Makes the calls due at t.
void RunTimeline(float t);

// The scene rows' windows in the benchmark counters' order, for results and tests.
struct SceneWindow {
    TimelineCall call;
    std::string_view name;   // the benchmark counter's name
    float lo;                // window lo < T <= hi; the first row is T < hi
    float hi;
};
inline constexpr std::array<SceneWindow, 7> kSceneWindows{{
    {TimelineCall::Star, "star", -1.0f, 436.0f},
    {TimelineCall::Lens, "lens", 436.0f, 640.0f},
    {TimelineCall::RotatingText, "rotatingText", 625.0f, 840.0f},
    {TimelineCall::Tunnel, "tunnel", 840.0f, 1035.0f},
    {TimelineCall::Platform, "platform", 1675.0f, 2050.0f},
    {TimelineCall::Android, "android", 1035.0f, 1675.0f},
    {TimelineCall::City, "city", 2050.0f, 2700.0f},
}};

std::string_view TimelineCallName(TimelineCall call);
// The table as text, one row a line (--list-scenes).
std::string DescribeTimeline();

}  // namespace shell
