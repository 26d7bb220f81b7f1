// Small asset files for the first-half scenes, written as loose files into
// a scratch directory, and a frame start that matches the main loop's.
#pragma once

#include "tests/support/gl_context.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_picture.h"
#include "tests/support/transform.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace scenetest {

using Rgba = std::array<uint8_t, 4>;

// A "._3d" mesh holding the triangle (0,0,0) (1,0,0) (0,1,0).
void WriteTriangleMesh(const std::string& name);

// The star scene's file: 88 path points, one texture ("st.raw"), one camera
// at the origin looking along +y (fov 60), four objects standing still at
// kStarObjectAt, each an uneven triangle, except object 1, a 2 x 2 square
// seen at about (-0.65, -0.61) while its angles are 0. Object 3 sits in
// front of the camera, so the star field around it is in view.
inline constexpr float kStarFov = 60;
inline constexpr std::array<testsupport::Vec, 4> kStarObjectAt = {{{3, 10, 2}, {-5, 10, -3.5}, {3, 10, -2.5}, {-3, 10, 2.5}}};
// The corners of the objects 0, 2 and 3 in object coordinates.
inline constexpr std::array<testsupport::Vec, 3> kStarTriangle = {{{0.8, 0, 0.2}, {-0.3, 0.5, 0.9}, {0.1, -0.6, -0.7}}};
void WriteStarSceneFile(const std::string& name);

// Every file the star, lens, rotating-text and tunnel scenes read. The
// pictures a scene shows are the test picture (tests/support/test_picture.h)
// with their own key; plain ones where a layer is meant to be plain:
//   star: nyers6 picture (key 30), logo picture (key 60), st and flare3 white;
//   lens: screen3 picture (key 90), text picture (key 120), lens4 picture
//         (key 150), flare2 white, try picture (key 180);
//   rotating text: rottext white, try3 picture (key 210);
//   tunnel: tunnel picture (key 240), flare picture (key 20), a54x picture
//           (key 50), try2 picture (key 80).
void WriteFirstHalfAssets();

using testsupport::BeginFrame;

// RGBA of the pixel under a point given in normalised device coordinates.
inline Rgba PixelAt(float ndcX, float ndcY) { return testsupport::PixelAt(ndcX, ndcY); }

// The whole picture on screen, row 0 at the top, four bytes a pixel.
std::vector<uint8_t> ReadScreen();
inline Rgba ScreenPixel(const std::vector<uint8_t>& screen, float ndcX, float ndcY) {
    const size_t i = 4 * (static_cast<size_t>(testsupport::PixelY(ndcY)) * testsupport::kTestWidth +
                          static_cast<size_t>(testsupport::PixelX(ndcX)));
    return {screen[i], screen[i + 1], screen[i + 2], screen[i + 3]};
}

// A picture a scene draws over what lies below, written either plain (one
// colour) or as the test picture with its key.
struct LayerPicture {
    const char* name;
    int width, height, bytesPerPixel;
    uint8_t key;
    Rgba plain;
};
struct PlainAndPictured {
    std::vector<uint8_t> plain, pictured;
};
// One frame drawn twice from a fresh load with the same random seed: once
// with every layer plain, once with the test pictures (which stay written).
PlainAndPictured DrawPlainAndPictured(const std::vector<LayerPicture>& layers, uint32_t seed, void (*load)(),
                                      const std::function<void()>& draw);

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
