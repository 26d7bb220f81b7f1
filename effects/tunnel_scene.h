// The flight down a winding textured tube lit by fifteen racing flares,
// with a caption, a translucent picture, twenty glow bars and the frame strip.
#pragma once

#include "assets/vec.h"

#include <array>

namespace effects {

void LoadTunnelScene();
void DrawTunnelScene(float t);

namespace detail {
// One corner of the tube wall: grey level, texture coordinate, position.
struct WallVertex {
    float grey, u, v;
    Vec3 position;
};

Vec3 TunnelPathPoint(int i);     // 0..150
float FlareDepth(int j);         // 1..15, as placed in the last frame
// Light the flares of the last frame cast on segment i (0..149).
float FlareLight(int segment);
// The two triangles between ring vertex k and k+1 (mod 40) of segment i,
// with edge grey levels c0 (at point i) and c1 (at point i+1).
std::array<WallVertex, 6> TunnelWallQuad(int segment, int k, float c0, float c1);
}  // namespace detail

}  // namespace effects
