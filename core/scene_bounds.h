// Where the demo's scenes begin and end, and the timeline with them, in
// demo time units (14.7 a second of music). The timeline draws each scene
// between these bounds, and the soundtrack the pack generator writes
// changes its arrangement exactly there: both read them from here, so a
// scene that moves moves in the music too.
#pragma once

namespace core {

inline constexpr double kDemoUnitsPerSecond = 14.7;

inline constexpr float kLensFrom = 436;           // the star field ends where the lens begins
inline constexpr float kLensTo = 640;             // the rotating layers alone from here
inline constexpr float kRotatingTextFrom = 625;   // under the lens's fade out
inline constexpr float kTunnelFrom = 840;
inline constexpr float kAndroidFrom = 1035;
inline constexpr float kPlatformFrom = 1675;
inline constexpr float kCityFrom = 2050;
inline constexpr float kClosingFrom = 2700;       // the closing picture, drawn but not counted
inline constexpr float kTimelineEnd = 2900;       // past it the run is over

}  // namespace core
