// One picture with a labelled thumbnail per captured moment.
#pragma once

#include "instruments/capture.h"

#include <string>
#include <vector>

namespace instruments {

// A contact sheet alone steps its run on this grid, as validation does:
// every moment is drawn at its exact time, aside from the grid, so the
// step only decides how many frames are drawn on the way to it.
inline constexpr int kContactSheetFps = 1;

// The default moments: the middle of every scene's window (and of the
// closing picture), or spread over the flight in fly mode.
std::vector<float> DefaultContactSheetTimes(bool flyMode);

// Lays out 4 thumbnails per row, 160 pixels wide, each labelled with its
// demo time and what the timeline draws then.
RgbImage BuildContactSheet(const std::vector<CapturedMoment>& moments, bool flyMode);

}  // namespace instruments
