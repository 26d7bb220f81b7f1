#include "shell/timeline.h"

#include "core/scene_bounds.h"
#include "effects/overlays.h"

#include <cstdio>
#include <limits>

namespace shell {

namespace {

using Argument = double (*)(double t);

// A window is open below and closed above (lo < T <= hi), except the first
// row's, which is T < 436. Arguments are evaluated in double from the float
// T and rounded to float when passed.
struct TimelineRow {
    float lo;
    float hi;
    bool openAbove;  // T < hi instead of T <= hi
    TimelineCall call;
    Argument first;
    Argument second;
    const char* argumentText;  // for the listing
};

constexpr float kNoLowerBound = -std::numeric_limits<float>::infinity();

using namespace core;  // the scenes' bounds, kLensFrom ... kTimelineEnd

constexpr auto kTimeline = std::to_array<TimelineRow>({
    {kNoLowerBound, kLensFrom, true, SceneCall(effects::kStar), [](double t) { return t / 16; }, nullptr, "T / 16"},
    {kLensFrom, kLensTo, false, SceneCall(effects::kLens), [](double t) { return 4 * (t - 436); }, nullptr, "4 * (T - 436)"},
    {625, 640, false, TimelineCall::Fade, [](double t) { return (t - 625) / 15; }, nullptr, "(T - 625) / 15"},
    {kRotatingTextFrom, kTunnelFrom, false, SceneCall(effects::kRotatingText), [](double t) { return t - 625; },
     [](double t) { return (t - 625) / 15; }, "T - 625, (T - 625) / 15"},
    {825, 840, false, TimelineCall::Fade, [](double t) { return (t - 825) / 15; }, nullptr, "(T - 825) / 15"},
    // The tunnel's own time starts at 240, not 0.
    {kTunnelFrom, kAndroidFrom, false, SceneCall(effects::kTunnel), [](double t) { return t - 600; }, nullptr, "T - 600"},
    {840, 855, false, TimelineCall::Fade, [](double t) { return 1 - (t - 840) / 15; }, nullptr, "1 - (T - 840) / 15"},
    {1020, 1035, false, TimelineCall::Fade, [](double t) { return (t - 1020) / 15; }, nullptr, "(T - 1020) / 15"},
    {kAndroidFrom, kPlatformFrom, false, SceneCall(effects::kAndroid), [](double t) { return (t - 1035) / 16; }, nullptr, "(T - 1035) / 16"},
    {1035, 1050, false, TimelineCall::Fade, [](double t) { return 1 - (t - 1035) / 15; }, nullptr, "1 - (T - 1035) / 15"},
    {1660, 1675, false, TimelineCall::Fade, [](double t) { return (t - 1660) / 15; }, nullptr, "(T - 1660) / 15"},
    {kPlatformFrom, kCityFrom, false, SceneCall(effects::kPlatform), [](double t) { return 1.6 * (t - 1675); }, nullptr,
     "1.6 * (T - 1675)"},
    {1675, 1690, false, TimelineCall::Fade, [](double t) { return 1 - (t - 1675) / 15; }, nullptr, "1 - (T - 1675) / 15"},
    {2035, 2050, false, TimelineCall::Fade, [](double t) { return (t - 2035) / 15; }, nullptr, "(T - 2035) / 15"},
    {kCityFrom, kClosingFrom, false, SceneCall(effects::kCity), [](double t) { return (t - 2100) / 40; }, nullptr, "(T - 2100) / 40"},
    // 25 units long but ramped over 15: from 2065 on the opacity is
    // negative, which darkens nothing.
    {2050, 2075, false, TimelineCall::Fade, [](double t) { return 1 - (t - 2050) / 15; }, nullptr, "1 - (T - 2050) / 15"},
    {2685, 2700, false, TimelineCall::Fade, [](double t) { return (t - 2685) / 15; }, nullptr, "(T - 2685) / 15"},
    {kClosingFrom, kTimelineEnd, false, TimelineCall::ClosingPicture, nullptr, nullptr, ""},
    {2700, 2800, false, TimelineCall::Fade, [](double t) { return 1 - (t - 2700) / 100; }, nullptr, "1 - (T - 2700) / 100"},
    {2800, 2900, false, TimelineCall::Fade, [](double t) { return (t - 2800) / 100; }, nullptr, "(T - 2800) / 100"},
});

bool WindowContains(const TimelineRow& row, float t) {
    if (row.openAbove) return t < row.hi;
    return row.lo < t && t <= row.hi;
}

void Dispatch(const TimelineStep& step) {
    switch (step.call.kind) {
    case TimelineCall::Kind::Scene: effects::kScenes[step.call.scene].draw(step.args[0], step.args[1]); break;
    case TimelineCall::Kind::ClosingPicture: effects::DrawClosingPicture(); break;
    case TimelineCall::Kind::Fade: effects::DrawFade(step.args[0]); break;
    }
}

TimelineStep StepOf(const TimelineRow& row, int number, float t) {
    const double time = t;
    TimelineStep step;
    step.row = number;
    step.call = row.call;
    if (row.first) step.args[static_cast<size_t>(step.argCount++)] = static_cast<float>(row.first(time));
    if (row.second) step.args[static_cast<size_t>(step.argCount++)] = static_cast<float>(row.second(time));
    return step;
}

// The rows that call scene i: one for every scene, since a scene's window
// and the scene bench's call are its one row's.
constexpr size_t RowsCalling(size_t scene) {
    size_t rows = 0;
    for (const TimelineRow& row : kTimeline) rows += row.call == SceneCall(effects::SceneIndex(scene)) ? 1 : 0;
    return rows;
}
constexpr bool EverySceneHasOneRow() {
    for (size_t i = 0; i < effects::kSceneCount; ++i)
        if (RowsCalling(i) != 1) return false;
    return true;
}
static_assert(EverySceneHasOneRow(), "every scene of effects::kScenes is called by exactly one timeline row");

// The rows open at once never exceed the frame's steps. Taking every window
// as closed above over-counts the first row at its bound only, and the
// count of windows lo < T <= hi holding T is largest at some row's hi.
constexpr bool CallsAtOnceFit() {
    for (const TimelineRow& at : kTimeline) {
        size_t open = 0;
        for (const TimelineRow& row : kTimeline) open += row.lo < at.hi && at.hi <= row.hi ? 1 : 0;
        if (open > kMostCallsAtOnce) return false;
    }
    return true;
}
static_assert(CallsAtOnceFit(), "more timeline rows open at one moment than a TimelineFrame holds");

// Each scene's row of the timeline, in the scene table's order.
constexpr std::array<SceneWindow, effects::kSceneCount> WindowsOf(const decltype(kTimeline)& timeline) {
    std::array<SceneWindow, effects::kSceneCount> windows{};
    for (const TimelineRow& row : timeline)
        if (row.call.kind == TimelineCall::Kind::Scene) windows[row.call.scene] = {row.call, row.lo, row.hi};
    return windows;
}

// The scenes' rows stand in the order of their windows, so that the order
// in which they call the scenes is the order the timeline plays them.
constexpr bool SceneRowsInTimeOrder() {
    float last = kNoLowerBound;
    for (const TimelineRow& row : kTimeline) {
        if (row.call.kind != TimelineCall::Kind::Scene) continue;
        if (row.lo < last) return false;
        last = row.lo;
    }
    return true;
}
static_assert(SceneRowsInTimeOrder(), "the timeline's scene rows stand in the order of their windows");

// The scenes as the rows call them, top to bottom.
constexpr std::array<effects::SceneIndex, effects::kSceneCount> SceneOrderOf(const decltype(kTimeline)& timeline) {
    std::array<effects::SceneIndex, effects::kSceneCount> order{};
    size_t next = 0;
    for (const TimelineRow& row : timeline)
        if (row.call.kind == TimelineCall::Kind::Scene) order[next++] = row.call.scene;
    return order;
}

}  // namespace

const std::array<SceneWindow, effects::kSceneCount> kSceneWindows = WindowsOf(kTimeline);
const std::array<effects::SceneIndex, effects::kSceneCount> kScenesInTimelineOrder = SceneOrderOf(kTimeline);

TimelineFrame TimelineAt(float t) {
    TimelineFrame frame;
    for (size_t i = 0; i < kTimeline.size(); ++i)
        if (WindowContains(kTimeline[i], t))
            frame.steps[static_cast<size_t>(frame.count++)] = StepOf(kTimeline[i], static_cast<int>(i) + 1, t);
    return frame;
}

void RunTimeline(float t) {
    const TimelineFrame frame = TimelineAt(t);
    for (int i = 0; i < frame.count; ++i) Dispatch(frame.steps[static_cast<size_t>(i)]);
}

void DrawSceneAt(size_t scene, float t) {
    for (size_t i = 0; i < kTimeline.size(); ++i)
        if (kTimeline[i].call == kSceneWindows[scene].call) Dispatch(StepOf(kTimeline[i], static_cast<int>(i) + 1, t));
}

std::string DescribeTimeline() {
    std::string text = "row  window              call            arguments\n";
    for (size_t i = 0; i < kTimeline.size(); ++i) {
        const TimelineRow& row = kTimeline[i];
        char window[40];
        if (row.openAbove) std::snprintf(window, sizeof window, "T < %g", static_cast<double>(row.hi));
        else std::snprintf(window, sizeof window, "%g < T <= %g", static_cast<double>(row.lo), static_cast<double>(row.hi));
        char line[160];
        std::snprintf(line, sizeof line, "%3zu  %-18s  %-14s  %s\n", i + 1, window,
                      std::string(TimelineCallName(row.call)).c_str(), row.argumentText);
        text += line;
    }
    char end[40];
    std::snprintf(end, sizeof end, "T > %g", static_cast<double>(kTimelineEnd));
    char line[160];
    std::snprintf(line, sizeof line, "     %-18s  end of the run: benchmark report\n", end);
    text += line;
    return text;
}

std::string_view TimelineCallName(TimelineCall call) {
    switch (call.kind) {
    case TimelineCall::Kind::Scene: return effects::kScenes[call.scene].name;
    case TimelineCall::Kind::ClosingPicture: return "closingPicture";
    case TimelineCall::Kind::Fade: break;
    }
    return "fade";
}

}  // namespace shell
