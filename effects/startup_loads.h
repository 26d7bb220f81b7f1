// What start-up loads once the loading screen's own pictures are in, in
// order, with the loading-screen steps each load takes with the pack: the
// frame overlay, the frame pictures of the strips, then every scene's
// assets in the scene table's order. The loading screen's step total is
// their sum, so a scene's row is all a new scene adds to it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace effects {

struct StartupLoad {
    std::string_view what;
    void (*load)();
    int32_t steps;  // loading-screen steps, one per picture and as the mesh and scene loaders take them
    bool flyMode;   // loaded in fly mode too
};

// Every load of a demo run, in start-up order.
std::vector<StartupLoad> StartupLoads();

// The steps of a demo run's whole load: the loading screen's 100 percent
// (fly mode loads less but counts against the same total).
int32_t LoadStepTotal();

// Sets the loading screen's total, then loads in start-up order; fly mode
// loads only what it draws. A signal (display::SignalPending) stops it
// between two loads: the run is ending.
void LoadStartupAssets(bool flyMode);

}  // namespace effects
