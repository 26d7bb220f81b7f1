// The scenes the benchmark can run: every row of the demo's scene table,
// with its window of demo time and the call the timeline makes inside it,
// and fly mode.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bench {

struct BenchScene {
    std::string name;
    double windowLow;   // demo time window (low, high)
    double windowHigh;
    void (*load)();                          // what it needs loaded
    std::function<void(float demoTime)> draw;  // with the arguments the timeline passes
};

// In the scene table's order (the demo's start-up order), then fly mode.
const std::vector<BenchScene>& BenchScenes();

}  // namespace bench
