#include "effects/city_data.h"
#include "effects/city_scene.h"

#include "core/shared.h"
#include "display/loading_screen.h"
#include "tests/scenes_second/test_assets.h"
#include "tests/support/gl_context.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_picture.h"
#include "tests/support/transform.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using effects::CamMap;

constexpr int kMapBytes = 256 * 256;

void ClearCamMap() {
    for (auto& row : CamMap) row.fill(0.0f);
}

TEST(CityGrid, WorldPositionsWrapIntoTheGrid) {
    const std::pair<int, int> cases[] = {{-127, 0}, {128, 255}, {129, 0}, {-128, 255}, {0, 127}, {-383, 0}};
    for (auto [world, grid] : cases) EXPECT_EQ(effects::CityGridIndex(world), grid) << world;
}

TEST(CityLightFalloff, FadesLinearlyWithDistanceAndGoesNegative) {
    const std::pair<float, float> cases[] = {{0, 1.5f}, {16, 0.75f}, {32, 0.0f}, {40, -0.375f}};
    for (auto [distance, expected] : cases) {
        EXPECT_NEAR(effects::CityLightFalloff(3 + distance * 0.6f, 5 + distance * 0.8f, 3, 5), expected, 1e-6)
            << distance;
    }
}

// Columns 126, 127 and 128 (world x -1, 0 and 1) of rows 127 and 128 (world y 0 and 1).
TEST(CityGroundHeight, SamplesTowardZeroAroundTheCamera) {
    ClearCamMap();
    for (int row : {127, 128}) {
        CamMap[row][126] = 5.0f;
        CamMap[row][127] = 1.0f;
        CamMap[row][128] = 2.0f;
    }
    CamMap[128][127] = 3.0f;
    struct GroundCase {
        float cx, cy, expected;
    };
    const GroundCase cases[] = {
        {0.0f, 0.0f, 1.0f},
        {-0.3f, 0.0f, 0.7f},      // extrapolates from world x 0 and 1, not x -1 and 0
        {-1.5f, 0.0f, 7.0f},      // columns 126 and 127 with fx = -0.5
        {0.25f, 0.0f, 1.25f},
        {0.0f, 0.5f, 2.0f},       // halfway to row 128's 3.0
        {256.0f, 256.0f, 1.0f},   // the landscape repeats every 256 cells
    };
    for (const GroundCase& c : cases) {
        EXPECT_NEAR(effects::detail::CityGroundHeight(c.cx, c.cy), c.expected, 1e-6) << c.cx << ", " << c.cy;
    }
    ClearCamMap();
}

TEST(CityPatchOrigin, RoundsHalvesToEven) {
    struct OriginCase {
        float cx, cy;
        int x, y;
    };
    const OriginCase cases[] = {
        {0.0f, 454.5f, -32, 422},   // the city scene at t = 0
        {0.5f, 455.5f, -32, 424},
        {1.5f, -0.5f, -30, -32},
        {-2.6f, 10.49f, -35, -22},
    };
    for (const OriginCase& c : cases) {
        const auto origin = effects::detail::CityPatchOrigin(c.cx, c.cy);
        EXPECT_EQ(origin.x, c.x) << c.cx;
        EXPECT_EQ(origin.y, c.y) << c.cy;
    }
}

// Every map and picture written small: a grey colour map, the test picture
// for the ground (key 200), the caption (key 90) and the five column pictures
// (keys 10, 60, 110, 160, 210), a white names band.
class CityTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureGlContext();
        testsupport::WriteFile("cammap.map", std::vector<uint8_t>(kMapBytes, 50));
        testsupport::WriteFile("automap.map", std::vector<uint8_t>(kMapBytes, 0));
        testsupport::WriteFile("grid.map", std::vector<uint8_t>(kMapBytes, 9));
        std::vector<uint8_t> colours(kMapBytes * 4, 128);
        for (int i = 4; i < 8; ++i) colours[i] = static_cast<uint8_t>(i * 10);
        testsupport::WriteFile("colormap.map", colours);
        testsupport::WritePicture("0.ra", 256, 256, 3, kGroundKey);
        for (const char* name : {"1.ra", "2.ra", "3.ra", "bkg.raw"}) {
            testsupport::WriteSolidPicture(name, 256, 256, 3, {255, 255, 255, 255});
        }
        for (int k = 0; k < 5; ++k) testsupport::WritePicture(kColumnFiles[k], 64, 384, 4, kColumnKeys[k]);
        testsupport::WritePicture("gracsv.raw", 512, 32, 4, kCaptionKey);
        testsupport::WriteSolidPicture("nevek.raw", 2048, 32, 3, {255, 255, 255, 255});
        testsupport::WritePicture("ifly.raw", 256, 128, 4);
        core::FixedRandomSeed = true;
    }
    void TearDown() override { ClearCamMap(); }

    // Sinks the terrain out of reach and sends the points behind the
    // camera, so only the sky lies under the credits.
    static void EmptyTheView() {
        for (auto& row : effects::AutoMap) row.fill(-5000.0f);
        for (effects::CityStar& star : effects::CityStars) star = {0, -100000, 0, 1};
    }

    static constexpr uint8_t kGroundKey = 200, kCaptionKey = 90;
    static constexpr const char* kColumnFiles[5] = {"racs2.raw", "crw1.raw", "crw2.raw", "crw3.raw", "crw4.raw"};
    static constexpr uint8_t kColumnKeys[5] = {10, 60, 110, 160, 210};
    testsupport::ScratchDir dir;
};

TEST_F(CityTest, LoaderReadsTheMapsAndAdvancesSeventeenSteps) {
    std::vector<uint8_t> cam(kMapBytes, 0);
    cam[2 * 256 + 3] = 255;
    testsupport::WriteFile("cammap.map", cam);
    const int before = display::LoadProgressSteps;
    effects::LoadCityData();
    EXPECT_EQ(display::LoadProgressSteps, before + 17);
    EXPECT_FLOAT_EQ(CamMap[2][3], 25.5f);
    EXPECT_FLOAT_EQ(CamMap[2][4], 0.0f);
    EXPECT_EQ(effects::ColorMap[0][1], (std::array<uint8_t, 4>{40, 50, 60, 70}));
    EXPECT_EQ(effects::ColorMap[0][0][0], 128);
    EXPECT_EQ(effects::GridMap[kMapBytes - 1], 9);
    for (int i = 0; i < effects::kCityStarCount; ++i) {
        const effects::CityStar& s = effects::CityStars[i];
        ASSERT_TRUE(s.x >= -4000 && s.x <= 3999 && s.x == std::trunc(s.x)) << i;
        ASSERT_TRUE(s.y >= -4000 && s.y <= 3999 && s.y == std::trunc(s.y)) << i;
        ASSERT_TRUE(s.z >= -220 && s.z <= 579 && s.z == std::trunc(s.z)) << i;
        ASSERT_TRUE(s.grey >= 0.5f && s.grey <= 0.9995f) << i;
    }
}

TEST_F(CityTest, ShortMapIsReportedAndKeepsTheSharedBufferBehaviour) {
    testsupport::WriteFile("automap.map", std::vector<uint8_t>(1000, 7));
    testing::internal::CaptureStderr();
    effects::LoadCityData();
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("quorvel: city: automap.map: 1000 bytes, expected 65536"), std::string::npos)
        << messages;
    EXPECT_FLOAT_EQ(effects::AutoMap[0][999 % 256], 0.7f);
    EXPECT_FLOAT_EQ(effects::AutoMap[3][999 - 3 * 256], 0.7f);
    EXPECT_FLOAT_EQ(effects::AutoMap[3][1000 - 3 * 256], 5.0f);   // the cam-map byte 50 is still there
    EXPECT_FLOAT_EQ(effects::AutoMap[255][255], 5.0f);
}

// The sky alone: black at the top, (0, 0, 0.12) at the bottom, shaded
// along y only.
double SkyBlue(double ndcY) { return 0.12 * (1 - ndcY) / 2; }

// The view of DrawCityView with no roll: perspective 90 degrees, the eye one
// above the camera height, looking 15 ahead and one down.
testsupport::Mat4 CityView(double cx, double cy, double cz, double roll) {
    using namespace testsupport;
    return Perspective(90, 4.0 / 3.0, 0.1, 1000) * Rotation(roll, 0, 0, 1) *
           LookAt({cx, cy, cz + 1}, {cx, cy + 15, cz}, {0, 0, 1});
}

TEST_F(CityTest, DriftUsesThePreviousFramesRoll) {
    effects::LoadCityData();
    effects::Scenes.city.cameraX = 0.0f;
    effects::Scenes.city.roll = 10.0f;
    effects::DrawCityView(0.0f, 20.0f, 100.0f, std::nullopt);
    EXPECT_FLOAT_EQ(effects::Scenes.city.cameraX, 0.1f);
    EXPECT_EQ(effects::Scenes.city.roll, 20.0f);
    effects::DrawCityView(0.0f, 20.0f, 100.0f, std::nullopt);
    EXPECT_FLOAT_EQ(effects::Scenes.city.cameraX, 0.3f);
    EXPECT_FLOAT_EQ(effects::detail::CityEyeHeight(), 8.0f);   // ground 5.0 + 3
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

// DrawCityScene's own camera: forward y = (t + 4.5) 101, roll = curve 2 of
// family A at (t + 1.12) 80 with amplitude 18, drift roll / 100. A ground
// that rises along both x and y shows the camera's place in its height.
TEST_F(CityTest, SceneEntryPointFeedsTheCamera) {
    effects::LoadCityData();
    for (int j = 0; j < 256; ++j)
        for (int i = 0; i < 256; ++i) CamMap[j][i] = 0.1f * j + 0.01f * i;
    auto ground = [](double x, double y) {  // the ramp, away from its wrap
        const double gx = std::trunc(x) + 127 + (x - std::trunc(x)), gy = std::fmod(std::trunc(y) + 127, 256) + (y - std::trunc(y));
        return 0.1 * gy + 0.01 * gx;
    };
    auto curveA2 = [](double t) {
        const double x = static_cast<float>((t + 1.12) * 80);
        return 18 * std::sin(0.025 * x) + 36 * std::cos(0.022 * x);
    };
    effects::Scenes.city.cameraX = 0.0f;
    effects::Scenes.city.roll = 0.0f;
    double cameraX = 0, roll = 0;
    for (double t : {0.0, 7.3, 11.9}) {
        SCOPED_TRACE(t);
        effects::DrawCityScene(static_cast<float>(t));
        cameraX += roll / 100;
        roll = curveA2(t);
        const double forwardY = static_cast<float>((t + 4.5) * 101);
        EXPECT_NEAR(effects::Scenes.city.cameraX, cameraX, 1e-4);
        EXPECT_NEAR(effects::Scenes.city.roll, roll, 1e-4);
        EXPECT_NEAR(effects::detail::CityEyeHeight(), ground(cameraX, forwardY) + 3, 1e-4);
    }
    // At t = 0 the camera is at y 454.5 and the patch starts at row 422.
    EXPECT_EQ(effects::detail::CityPatchOrigin(0, static_cast<float>(4.5 * 101)).y, 422);
}

TEST_F(CityTest, SkyShadesFromBlackAtTheTopToDarkBlueAtTheBottom) {
    effects::LoadCityData();
    EmptyTheView();
    effects::Scenes.city.cameraX = 0.0f;
    effects::Scenes.city.roll = 0.0f;
    scenetest::BeginFrame();
    effects::DrawCityView(0.0f, 0.0f, 100.0f, std::nullopt);
    for (float x : {-0.9f, 0.3f}) {
        for (float y : {0.95f, 0.2f, -0.5f, -0.95f}) {
            EXPECT_TRUE(testsupport::RgbNear(testsupport::PixelAt(x, y), {0, 0, SkyBlue(y)}, 1)) << x << ", " << y;
        }
    }
}

// A point in the sky is drawn textured with the ground picture at (1, 1):
// with the texture repeating, the mean of the picture's four corner texels.
TEST_F(CityTest, PointsAreTintedByTheGroundTexelAtOneOne) {
    effects::LoadCityData();
    EmptyTheView();
    effects::Scenes.city.cameraX = 0.0f;
    effects::Scenes.city.roll = 0.0f;
    const testsupport::Vec star{10, 200, 70};
    effects::CityStars[1] = {static_cast<float>(star.x), static_cast<float>(star.y), static_cast<float>(star.z), 0.8f};
    scenetest::BeginFrame();
    effects::DrawCityView(0.0f, 0.0f, 100.0f, std::nullopt);
    const testsupport::WindowPoint w = testsupport::Project(CityView(0, 0, 5 + 3, 0), star);
    const auto pixel = testsupport::ReadPixel(static_cast<int>(w.x), testsupport::kTestHeight - 1 - static_cast<int>(w.y));
    double corners[3] = {};
    for (auto [x, y] : {std::pair{0, 0}, {255, 0}, {0, 255}, {255, 255}}) {
        const auto texel = testsupport::PictureTexel(256, 256, x, y, kGroundKey);
        for (int c = 0; c < 3; ++c) corners[c] += texel[c] / 4.0 / 255;
    }
    EXPECT_TRUE(testsupport::RgbNear(pixel, {0.8 * corners[0], 0.8 * corners[1], 0.8 * corners[2]}));
}

// Ground cells as a flat floor: at a screen pixel the eye's ray meets the
// floor in cell (X, Y) at (fx, fy). Below the diagonal the cell's first
// triangle shows the picture at (fx, fy); above it the second triangle
// shows (fy - fx, fy) (its corner (X+1, Y+1) carries (0, 1), (X, Y+1)
// carries (1, 1)). The colour is the light-faded colour map, interpolated.
TEST_F(CityTest, EachCellShowsTheGroundPictureWithItsTrianglesOwnCoordinates) {
    effects::LoadCityData();
    ClearCamMap();   // ground 0: the eye 4 above the flat floor
    for (effects::CityStar& star : effects::CityStars) star = {0, -100000, 0, 1};
    effects::Scenes.city.cameraX = 0.0f;
    effects::Scenes.city.roll = 0.0f;
    const double cy = 20.25, eyeZ = 4;
    scenetest::BeginFrame();
    effects::DrawCityView(static_cast<float>(cy), 0.0f, 100.0f, std::nullopt);
    using testsupport::Vec;
    const Vec eye{0, cy, eyeZ}, forward = testsupport::Normalised({0, 15, -1});
    const Vec side = testsupport::Normalised(testsupport::Cross(forward, {0, 0, 1})), up = testsupport::Cross(side, forward);
    auto light = [&](double x, double y) {
        return 128.0 / 255 * 1.5 * (32 - std::hypot(x, y - cy)) / 32;
    };
    int seen[2] = {};
    for (int py = 396; py < 480; py += 7) {
        for (int px = 3; px < 640; px += 9) {
            const double nx = (px + 0.5) / 320 - 1, ny = 1 - (py + 0.5) / 240;
            const Vec d{forward.x + nx * 4 / 3.0 * side.x + ny * up.x, forward.y + nx * 4 / 3.0 * side.y + ny * up.y,
                        forward.z + nx * 4 / 3.0 * side.z + ny * up.z};
            const double along = -eye.z / d.z;
            const double hx = eye.x + along * d.x, hy = eye.y + along * d.y;
            const double X = std::floor(hx), Y = std::floor(hy), fx = hx - X, fy = hy - Y;
            const bool second = fy > fx;
            const double u = second ? fy - fx : fx, v = fy;
            // Away from cell edges, the diagonal and the marked edge's border.
            if (std::min({fx, fy, 1 - fx, 1 - fy, std::fabs(fx - fy), u, 1 - u}) < 0.08 ||
                std::fabs(v - testsupport::kMarkedEdge) < 0.07)
                continue;
            // Barycentric weights of the corners (X, Y), (X+1, Y+1) and the third.
            const double a = second ? 1 - fy : 1 - fx, b = second ? fx : fy, c = 1 - a - b;
            const double grey = a * light(X, Y) + b * light(X + 1, Y + 1) +
                                c * (second ? light(X, Y + 1) : light(X + 1, Y));
            const testsupport::Colour texel = testsupport::PictureColour(u, v, kGroundKey);
            EXPECT_TRUE(testsupport::RgbNear(testsupport::ReadPixel(px, py), {grey * texel.r, grey * texel.g, grey * texel.b}, 4))
                << "pixel " << px << ", " << py << ": cell (" << X << ", " << Y << ") at (" << fx << ", " << fy << ")";
            ++seen[second];
        }
    }
    EXPECT_GT(seen[0], 30);
    EXPECT_GT(seen[1], 30);
}

// The credits at moments in every picture's fade-in and fade-out, over the
// bare sky: the column (x 0.71875..1) takes "racs2.raw", then "crw1.raw" to
// "crw4.raw", each with colour (a, a, a, a) clamped to 0..1 and its own
// alpha; the caption bar (x -1..0.71875, y -0.586..-0.753) likewise.
TEST_F(CityTest, CreditsFadeEachPictureInAndOut) {
    effects::LoadCityData();
    struct Case {
        float t;
        double caption;
        double column[5];   // racs2, crw1 .. crw4
    };
    const Case cases[] = {
        {3.5f, 0.5, {1.5, 0.5, -2.5, -5.5, -8.5}},
        {6.5f, 3.5, {4.5, 0.5, 0.5, -2.5, -5.5}},     // crw1 out, crw2 in
        {9.5f, 6.5, {7.5, -2.5, 0.5, 0.5, -2.5}},     // crw2 out, crw3 in
        {12.5f, 9.5, {10.5, -5.5, -2.5, 0.5, 0.5}},   // crw3 out, crw4 in
        {14.5f, 0.5, {12.5, -7.5, -4.5, -1.5, 2.5}},  // the caption fades out
        {15.5f, -0.5, {0.5, -8.5, -5.5, -2.5, 0.5}},  // racs2 and crw4 out
    };
    auto layer = [](double below, double texel, double textureAlpha, double a) {
        a = std::clamp(a, 0.0, 1.0);
        const double alpha = a * textureAlpha;
        return below * (1 - alpha) + a * texel * alpha;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EmptyTheView();
        effects::Scenes.city.cameraX = 0.0f;
        effects::Scenes.city.roll = 0.0f;
        scenetest::BeginFrame();
        effects::DrawCityScene(c.t);
        for (float y : {0.3f, -0.4f}) {
            double rgb[3] = {0, 0, SkyBlue(y)};
            const double u = (0.86 - 0.71875) / 0.28125, v = (0.8 - y) / 1.6;
            for (int k = 0; k < 5; ++k) {
                const testsupport::Colour texel = testsupport::PictureColour(u, v, kColumnKeys[k]);
                const double channel[3] = {texel.r, texel.g, texel.b};
                for (int ch = 0; ch < 3; ++ch) rgb[ch] = layer(rgb[ch], channel[ch], texel.a, c.column[k]);
            }
            EXPECT_TRUE(testsupport::RgbNear(testsupport::PixelAt(0.86f, y), {rgb[0], rgb[1], rgb[2]})) << "column at " << y;
        }
        const float x = -0.8f, y = -0.67f;
        const testsupport::Colour texel =
            testsupport::PictureColour((x + 1) / 1.71875, (-0.5864583 - y) / (0.753125 - 0.5864583), kCaptionKey);
        const testsupport::Colour caption{layer(0, texel.r, texel.a, c.caption), layer(0, texel.g, texel.a, c.caption),
                                          layer(SkyBlue(y), texel.b, texel.a, c.caption)};
        EXPECT_TRUE(testsupport::RgbNear(testsupport::PixelAt(x, y), caption)) << "caption";
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    }
}

// The band adds white at its middle over the caption, until t = 13.8; the
// additive blend function stays set after it.
TEST_F(CityTest, NamesBandScrollsUntilItsEnd) {
    effects::LoadCityData();
    EmptyTheView();
    const float x = 0.049375f, y = -0.67f;
    const testsupport::Colour caption =
        testsupport::PictureColour((x + 1) / 1.71875, (-0.5864583 - y) / (0.753125 - 0.5864583), kCaptionKey);
    const testsupport::Colour underBand{caption.r * caption.a, caption.g * caption.a,
                                        SkyBlue(y) * (1 - caption.a) + caption.b * caption.a};
    struct BandCase {
        float t;
        bool band;
    };
    for (const BandCase& c : {BandCase{13.7f, true}, BandCase{13.8f, false}, BandCase{14.0f, false}}) {
        SCOPED_TRACE(c.t);
        scenetest::BeginFrame();
        effects::DrawCityScene(c.t);
        const testsupport::Colour expected = c.band ? testsupport::Colour{1, 1, 1} : underBand;
        EXPECT_TRUE(testsupport::RgbNear(testsupport::PixelAt(x, y), expected, 8));
        GLint dst = 0;
        glGetIntegerv(GL_BLEND_DST, &dst);
        EXPECT_EQ(dst, GL_ONE);
    }
    // Before t = 4 the band is not drawn and the alpha function stays.
    scenetest::BeginFrame();
    effects::DrawCityScene(3.9f);
    GLint dst = 0;
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace
