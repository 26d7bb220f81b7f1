// quorvel --validate: fixed moments of a deterministic capture at 640x480,
// compared with reference pictures kept in the repository by their peak
// signal-to-noise ratio, so that a driver that draws the demo wrong is
// caught, not only one that draws it slowly. --make-references draws the
// same moments as new references.
#pragma once

#include "instruments/capture.h"
#include "instruments/results.h"

#include <string>
#include <vector>

namespace instruments {

// The moments are drawn on the grid of a 1 frame-per-second capture (the
// sparks and drifts advance per frame, so the grid is part of the picture).
inline constexpr int kValidationFps = 1;
// Below this a picture is not what the demo draws. A correct rasteriser
// other than the one that made the references stays above it: softpipe
// against llvmpipe gives 35 to 65 dB, lowest where 26 blended layers add
// up their rounding and strip edges fall on pixel centres. One blend
// function changed falls far below.
inline constexpr double kValidationThresholdDb = 30.0;
// The loading screen's step that is checked (about half of
// effects::LoadStepTotal()): text and bar half way.
inline constexpr int32_t kValidationLoadStep = 280;

// The contact sheet's moments, T = 436, fades in and out of black, a
// crossfade and the closing picture.
std::vector<float> ValidationTimes();

// The file names of validation's pictures, the loading screen's and every
// moment's, as the references hold them; a difference picture is named
// kDifferencePrefix and one of them.
std::vector<std::string> ValidationPictureNames();
inline constexpr const char* kDifferencePrefix = "diff-";

// Peak signal-to-noise ratio of two pictures of one size over their RGB
// bytes, in dB; infinite for identical pictures.
double PicturePsnrDb(const RgbImage& a, const RgbImage& b);

// Draws the loading screen at kValidationLoadStep into the back buffer,
// reads it back and clears the buffer again.
RgbImage DrawValidationLoadingStep();

// After the capture: compares every moment with its reference and prints
// one line per moment, with a difference picture into differencesDir (if
// not empty) for each one below the threshold; or, when referencesDir is
// given, writes the pictures and their description there as new
// references. Returns the exit status.
int FinishValidation(const std::string& referencesDir, const std::string& differencesDir, const RunDescription& run,
                     const RgbImage& loading, const std::vector<CapturedMoment>& moments);

}  // namespace instruments
