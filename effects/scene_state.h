// What the scenes carry from one frame to the next, apart from what they
// load: spark lists, the tunnel's ring and flare depths, the morphing
// figure, the landscape camera and the scene-file renderer's flags. It is
// one plain value, so a run can start over from the state start-up left, or
// a frame can be drawn aside and taken back, by copying it.
//
// Each scene module reaches its part through the one owner at every use
// (`Scenes.tunnel.flareDepths`, `Scenes.city.cameraX`), so what carries over
// from frame to frame never looks like a file global.
#pragma once

#include "assets/tri_mesh.h"
#include "assets/vec.h"
#include "effects/sparks.h"

#include <array>

namespace effects {

inline constexpr int kTunnelRingVertices = 40;
inline constexpr int kTunnelFlares = 15;

// The scene-file renderer's flags, set by the scenes that draw scene files.
struct SceneFileState {
    bool clearOnDraw = true;
    Vec3 modelAngles{};   // degrees about X, Y, Z
    Vec3 baseColour{};
    Vec3 lastSceneEye{};  // eye of the latest reveal, read by the android scene
};

struct StarState {
    SparkList sparks;
};

struct LensState {
    SparkList sparks;
};

struct TunnelState {
    // Offsets of the wall vertices from the centre line (ring radius 2), as
    // turned at the end of the previous frame.
    std::array<float, kTunnelRingVertices> ringX{};
    std::array<float, kTunnelRingVertices> ringY{};
    std::array<float, kTunnelFlares> flareDepths{};  // flare j at index j - 1, as placed last frame
};

struct AndroidState {
    // The figure: its vertices are morphed every frame and its normals follow
    // one frame late, so the whole mesh is carried.
    assets::TriMesh figure;
};

// Shared by the city scene and fly mode.
struct CityState {
    float cameraX = 0.0f;
    float roll = 0.0f;       // degrees, of the latest frame
    float eyeHeight = 0.0f;  // above the ground plane, of the latest frame
};

struct SceneState {
    SceneFileState sceneFile;
    StarState star;
    LensState lens;
    TunnelState tunnel;
    AndroidState android;
    CityState city;
};

extern SceneState Scenes;

}  // namespace effects
