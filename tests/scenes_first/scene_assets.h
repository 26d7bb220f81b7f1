// Small asset files for the first-half scenes, written as loose files into
// a scratch directory, and a frame start that matches the main loop's.
#pragma once

#include "tests/support/gl_context.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace scenetest {

using Rgba = std::array<uint8_t, 4>;

// A width x height picture of one colour, 3 or 4 bytes per pixel.
void WriteSolidPicture(const std::string& name, int width, int height, int bytesPerPixel, Rgba colour);
// A "._3d" mesh holding the triangle (0,0,0) (1,0,0) (0,1,0).
void WriteTriangleMesh(const std::string& name);
// A ".p3d" scene for the star scene: 88 path points, one texture, one camera
// at the origin looking along +y, four objects. Only object 1 has faces: a
// square seen at about (-0.65, -0.61) on screen while its angles are 0.
// Object 3 sits far behind the camera, so the star field around it is never
// in view.
void WriteStarSceneFile(const std::string& name);

// Every file the star, lens, rotating-text and tunnel scenes read. Pictures
// are chosen so each can be told apart in read-back pixels:
//   nyers6 opaque green, logo red, flare3 white (star scene);
//   screen3 (200, 120, 40), text/lens4 black, flare2 white, try clear (lens);
//   rottext white, try3 clear (rotating text); tunnel grey, try2 clear.
void WriteFirstHalfAssets();

// Clears to black and leaves the state a frame of the main loop starts with:
// identity matrices, depth test off, alpha blending on, texturing on.
void BeginFrame();

// RGBA of the pixel under a point given in normalised device coordinates.
Rgba PixelAt(float ndcX, float ndcY);

// Scratch directory holding the assets, shared by one test suite.
std::unique_ptr<testsupport::ScratchDir> MakeAssetDir();

// A suite that draws on the GL context with the assets in a scratch
// directory made once for the whole suite.
class SceneSuite : public testing::Test {
protected:
    static void SetUpTestSuite() {
        testsupport::EnsureGlContext();
        AssetDir = MakeAssetDir();
    }
    static void TearDownTestSuite() { AssetDir.reset(); }
    static inline std::unique_ptr<testsupport::ScratchDir> AssetDir;
};

}  // namespace scenetest
