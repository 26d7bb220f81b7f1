// The low flight over the landscape with the closing credits; the view is
// shared with fly mode.
#pragma once

#include "effects/scene_state.h"

#include <optional>

namespace effects {

// The camera's world x and the roll of the latest frame carry over from
// frame to frame in Scenes.city, shared with fly mode.

// 1.5 at distance 0, 0 at distance 32, negative beyond (not clamped).
float CityLightFalloff(float x1, float y1, float x2, float y2);
// Sky, camera, terrain patch and points. Leaves identity matrices and the
// depth test off, ready for 2-D overlays.
void DrawCityView(float forwardY, float roll, float driftDivisor, std::optional<float> heightFloor);
void DrawCityScene(float t);

namespace detail {

// The camera's ground height at (cx, cy): a bilinear sample of CamMap around
// the cell whose corner is (trunc(cx), trunc(cy)).
float CityGroundHeight(float cx, float cy);

// World corner of the 64 x 64-cell terrain patch drawn around (cx, cy).
struct PatchOrigin {
    int x, y;
};
PatchOrigin CityPatchOrigin(float cx, float cy);

// Eye height above the ground plane used by the latest DrawCityView (minus
// the look-down offset), for tests.
float CityEyeHeight();

}  // namespace detail
}  // namespace effects
