// The timeline entries the scene benchmark can run: each scene's loader, its
// window of demo time and the call the frame loop makes inside it.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct BenchScene {
    std::string name;
    double windowLow;   // demo time window (low, high)
    double windowHigh;
    bool needsCityData;
    void (*load)();                 // nullptr: nothing of its own to load
    void (*draw)(float demoTime);   // with the arguments the timeline passes
};

// In timeline order: star, lens, rotatingText, tunnel, android, platform, city, fly.
const std::vector<BenchScene>& BenchScenes();

}  // namespace bench
