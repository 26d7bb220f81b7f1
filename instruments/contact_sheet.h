// One picture with a labelled thumbnail per captured moment.
#pragma once

#include "instruments/capture.h"

#include <string>
#include <vector>

namespace instruments {

// The default moments: the middle of every scene's window (and of the
// closing picture), or spread over the flight in fly mode.
std::vector<float> DefaultContactSheetTimes(bool flyMode);

// Lays out 4 thumbnails per row, 160 pixels wide, each labelled with its
// demo time and what the timeline draws then.
RgbImage BuildContactSheet(const std::vector<CapturedMoment>& moments, bool flyMode);

}  // namespace instruments
