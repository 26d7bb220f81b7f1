/*
 * Checks the tunnel's geometry, lighting and layers in three ways: through the values the scene
 * exposes, through the polygons GL reports in feedback, and through pixels read back from the
 * screen. The fixture reloads the scene before a test, because drawing a frame changes state that
 * later calls see: flare depths, the light on the wall and the turn of the rings. Tests that need
 * a known light or turn therefore draw a frame first and then query the scene or draw again.
 * Expected values are worked out here from the path, light and swing formulas, and matched to
 * drawn corners by window position.
 */
#include "effects/tunnel_scene.h"

#include "core/shared.h"
#include "effects/frame_strips.h"
#include "tests/scenes_first/scene_assets.h"
#include "tests/support/feedback.h"
#include "tests/support/gl_context.h"
#include "tests/support/transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using testsupport::Colour;
using testsupport::FeedbackPrimitive;
using testsupport::PictureColour;
using testsupport::RgbNear;

class TunnelScene : public scenetest::SceneSuite {
protected:
    void SetUp() override {
        // Seeding comes before the load, so any random values drawn while loading repeat from run
        // to run.
        core::SeedRandom(9);
        effects::AnimFrameIndex = 122;
        effects::LoadTunnelScene();
        scenetest::BeginFrame();
    }
};

TEST_F(TunnelScene, CentreLineFollowsCurveOneOfBothFamilies) {
    struct Case {
        int i;
        Vec3 point;
    };
    // The curves take 25 i and the depth is 13 i. For i = 1, x = 0.6 sin(1.125) + 1.2 cos(0.8) =
    // 1.37741 and z = 13; for i = 150 the curves are at 3750 and z = 1950.
    const Case cases[] = {
        {0, {1.2f, 0.7f, 0}},             // curves at 0: 2a and a
        {1, {1.37741f, 1.27654f, 13}},
        {150, {static_cast<float>(0.6 * std::sin(0.045 * 3750) + 1.2 * std::cos(0.032 * 3750)),
               static_cast<float>(0.7 * std::sin(0.041 * 3750) + 0.7 * std::cos(0.01 * 3750)), 1950}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.i);
        const Vec3 p = effects::detail::TunnelPathPoint(c.i);
        EXPECT_NEAR(p.x, c.point.x, 1e-5);
        EXPECT_NEAR(p.y, c.point.y, 1e-5);
        // Depths are whole numbers that a float holds exactly, so no tolerance is needed here,
        // unlike for the sines and cosines above.
        EXPECT_EQ(p.z, c.point.z);
    }
}

TEST_F(TunnelScene, FirstFrameLightsOnlyTheFirstSegmentsFromAllFifteenFlares) {
    for (int i : {0, 1, 2, 3, 4, 5, 20, 149}) {
        SCOPED_TRACE(i);
        // No frame has been drawn yet, and all fifteen flares still count as lying at depth 0. One
        // flare gives 1 - distance / 55, never below 0: point 4 at depth 52 gets 15 * 3 / 55 =
        // 0.818, while point 5 at depth 65 is out of reach.
        const double expected = i <= 4 ? 15 * (1 - 13.0 * i / 55) : 0;
        EXPECT_NEAR(effects::detail::FlareLight(i), expected, 1e-5);
    }
}

TEST_F(TunnelScene, FlareDepthsFollowThePathAndLightTheNextFrame) {
    effects::DrawTunnelScene(240.5f);
    // Flare 1 sits halfway between points 100 and 101.
    EXPECT_FLOAT_EQ(effects::detail::FlareDepth(1), 1306.5f);
    // Flare j uses point (250 + 10 (j - 1)) mod 150: flare 6 wraps to points 0 and 1.
    EXPECT_FLOAT_EQ(effects::detail::FlareDepth(6), 6.5f);
    // Flare 6, at 6.5, is the one flare within 55 of point 0. Its neighbours 5 and 7 lie at 1826.5
    // and 136.5, so the sum has a single term.
    EXPECT_NEAR(effects::detail::FlareLight(0), 1 - 6.5 / 55, 1e-5);
}

TEST_F(TunnelScene, RingWrapsFromVertex39ToVertex0) {
    const Vec3 p0 = effects::detail::TunnelPathPoint(0);
    const Vec3 p1 = effects::detail::TunnelPathPoint(1);
    // The six vertices form two triangles: near 39, far 0, near 0, then near 39, far 39, far 0.
    // The last two arguments are the greys of the near and far edge.
    const auto quad = effects::detail::TunnelWallQuad(0, 39, 0.25f, 0.75f);
    // Forty vertices stand 9 degrees apart, so vertex 39 is at 39 * 9 = 351.
    const double angle39 = 351 * std::numbers::pi / 180;
    // Vertex 39 at the load-time angle 351 degrees, vertex 0 at 0 degrees.
    EXPECT_NEAR(quad[0].position.x, p0.x + 2 * std::sin(angle39), 1e-5);
    EXPECT_NEAR(quad[0].position.y, p0.y + 2 * std::cos(angle39), 1e-5);
    EXPECT_FLOAT_EQ(quad[2].position.x, p0.x);
    EXPECT_FLOAT_EQ(quad[2].position.y, p0.y + 2);
    EXPECT_FLOAT_EQ(quad[1].position.y, p1.y + 2);
    EXPECT_FLOAT_EQ(quad[1].position.z, 13);
    // u runs from 0.975 to 1.0; v is 0 at point i and 1 at point i + 1.
    const float u[6] = {0.975f, 1, 1, 0.975f, 0.975f, 1};
    const float v[6] = {0, 1, 0, 0, 1, 1};
    const float grey[6] = {0.25f, 0.75f, 0.25f, 0.25f, 0.75f, 0.75f};
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(n);
        EXPECT_FLOAT_EQ(quad[n].u, u[n]);
        EXPECT_EQ(quad[n].v, v[n]);
        EXPECT_EQ(quad[n].grey, grey[n]);
    }
}

TEST_F(TunnelScene, LastSegmentEndsAtTheLastPathPoint) {
    // The path has a point 150 beyond the 150 segments' near points, so the last segment runs from
    // 149 * 13 = 1937 to 1950 rather than back to point 0.
    const Vec3 last = effects::detail::TunnelPathPoint(150);
    for (int k : {0, 39}) {
        const auto quad = effects::detail::TunnelWallQuad(149, k, 1, 1);
        EXPECT_EQ(quad[0].position.z, 1937);
        EXPECT_EQ(quad[1].position.z, last.z);
        EXPECT_EQ(quad[4].position.z, last.z);
    }
}

TEST_F(TunnelScene, RingTurnsThreeDegreesPerUnitAfterEachFrame) {
    effects::DrawTunnelScene(300);
    const Vec3 p0 = effects::detail::TunnelPathPoint(0);
    const auto quad = effects::detail::TunnelWallQuad(0, 0, 1, 1);
    // At t = 300 this is 900 degrees, the same as 180, so vertex 0 has gone from above the centre
    // line to 2 below it.
    const double angle = 900 * std::numbers::pi / 180;  // 3 t degrees for k = 0
    EXPECT_NEAR(quad[0].position.x, p0.x + 2 * std::sin(angle), 1e-5);
    EXPECT_NEAR(quad[0].position.y, p0.y + 2 * std::cos(angle), 1e-5);
}

// The camera at (0, 0, t) looking along +z, screen up towards world -y.
testsupport::Mat4 TunnelCamera(double t) {
    using namespace testsupport;
    // The target's 0.0001 offset in y keeps the view direction from being parallel to the up
    // vector (0, 0, 1), which would leave the camera's sideways axis undefined. The part of up at
    // right angles to that slightly tilted view points to -y, which is why the picture is upside
    // down.
    return Perspective(45, 4.0 / 3.0, 0.01, 1000) * LookAt({0, 0, t}, {0, 0.0001, t + 8}, {0, 0, 1});
}

// Centre-line point i worked out here: curve 1 of both families at 25 i.
testsupport::Vec PathPoint(int i) {
    // The parameter and the x and y results are rounded to float, to stay close to
    // single-precision path points.
    const double s = static_cast<float>(25.0 * i);
    return {static_cast<float>(0.6 * std::sin(0.045 * s) + 1.2 * std::cos(0.032 * s)),
            static_cast<float>(0.7 * std::sin(0.041 * s) + 0.7 * std::cos(0.01 * s)), 13.0 * i};
}

// With a perspective camera, w is the distance ahead of the eye. Flat layers and flares face the
// camera and have one w throughout, while a wall triangle spans the 13 units between two rings.
bool SameDepth(const FeedbackPrimitive& p) {
    for (const auto& v : p.vertices)
        if (std::fabs(v.w - p.vertices[0].w) > 1e-3) return false;
    return true;
}

// Every wall corner the camera sees carries the grey level of its edge,
// B + 0.8 - |z - t| / 40, where B is the light the last frame's flares cast
// on the segment's near point i, for the far edge (point i + 1) too.
TEST_F(TunnelScene, BothEdgesOfASegmentTakeTheFlareLightOfItsNearPoint) {
    // This frame sets the flares whose light the frame at 300 uses. The depths must be copied
    // before that second draw, which moves the flares on.
    effects::DrawTunnelScene(299);
    float depths[15];
    for (int j = 1; j <= 15; ++j) depths[j - 1] = effects::detail::FlareDepth(j);
    auto light = [&](int i) {
        double b = 0;
        for (float d : depths) b += std::max(0.0, 1 - std::fabs(13.0 * i - d) / 55);
        return b;
    };
    const double t = 300;
    const auto primitives = testsupport::CaptureFeedback([&] { effects::DrawTunnelScene(static_cast<float>(t)); });
    int checked = 0, telling = 0;
    for (const FeedbackPrimitive& p : primitives) {
        if (p.kind != FeedbackPrimitive::Kind::Polygon || SameDepth(p)) continue;  // 2-D layers and flares
        for (const auto& v : p.vertices) {
            if (v.tex[1] != 0 && v.tex[1] != 1) continue;  // made by clipping, between the edges
            const double z = t + v.w;
            const int n = static_cast<int>(std::lround(z / 13));
            ASSERT_NEAR(z, 13.0 * n, 0.01);
            // Texture v is 0 on a segment's near edge and 1 on its far edge, so a corner at point
            // n belongs to segment n or to segment n - 1.
            const int segment = v.tex[1] == 0 ? n : n - 1;
            const double edge = 0.8 - std::fabs(13.0 * n - t) / 40;
            const double grey = std::clamp(light(segment) + edge, 0.0, 1.0);
            EXPECT_NEAR(v.colour[0], grey, 1e-5) << "segment " << segment << ", point " << n;
            ++checked;
            // Counts far corners where taking the light of point n instead would show. At point
            // 25, z = 325, the edge term is 0.8 - 25 / 40 = 0.175; segment 24 gets no light but
            // point 25 gets 1 - 52 / 55 = 0.055, so the two rules give different greys.
            if (v.tex[1] == 1 && std::fabs(std::clamp(light(n) + edge, 0.0, 1.0) - grey) > 0.01) ++telling;
        }
    }
    EXPECT_GT(checked, 200);
    // Without enough such corners, the test would pass whichever point's light the far edge took.
    EXPECT_GT(telling, 10) << "far edges where the next point's light would differ";
}

// The flares ahead: each a 2 x 2 square at its point between two path
// points, seen upside down (screen up is world -y), grey g = 1 - |t - z| / 100.
TEST_F(TunnelScene, FlaresSitOnThePathUnderTheCameraWithTheirBrightness) {
    for (double t : {300.25, 371.6}) {
        SCOPED_TRACE(t);
        const testsupport::Mat4 camera = TunnelCamera(t);
        const auto primitives = testsupport::CaptureFeedback([&] { effects::DrawTunnelScene(static_cast<float>(t)); });
        std::vector<const FeedbackPrimitive*> flares;
        // What remains are the flares: walls fail the equal-depth check, and the 2-D layers have w
        // = 1.
        for (const FeedbackPrimitive& p : primitives)
            if (p.kind == FeedbackPrimitive::Kind::Polygon && SameDepth(p) && std::fabs(p.vertices[0].w - 1) > 1e-3)
                flares.push_back(&p);
        int seen = 0;
        const double f = t - std::trunc(t);
        for (int j = 1; j <= 15; ++j) {
            // For t = 371.6, flare 11 gives trunc(481.6) = 481, which wraps to point 31. With f =
            // 0.6 its depth is 403 + 0.6 * 13 = 410.8, and its grey is 1 - 39.2 / 100 = 0.608.
            const long n = static_cast<long>(std::trunc(t + 10.0 * j));
            const testsupport::Vec pa = PathPoint(static_cast<int>(n % 150)), pb = PathPoint(static_cast<int>((n + 1) % 150));
            const testsupport::Vec at{static_cast<float>(pa.x + (pb.x - pa.x) * f), static_cast<float>(pa.y + (pb.y - pa.y) * f),
                                      static_cast<float>(pa.z + (pb.z - pa.z) * f)};
            const double g = 1 - std::fabs(t - at.z) / 100;
            const testsupport::Vec corners[4] = {{at.x - 1, at.y + 1, at.z}, {at.x + 1, at.y - 1, at.z},
                                                 {at.x + 1, at.y + 1, at.z}, {at.x - 1, at.y - 1, at.z}};
            const double tex[4][2] = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};
            // A flare cut by the edge of the view would come back with other corners, so flares
            // not wholly in view, and those too far away to have any brightness, are left out.
            bool inView = at.z > t + 1;
            for (const auto& c : corners) inView = inView && testsupport::InsideView(testsupport::Apply(camera, c));
            if (!inView || g <= 0) continue;
            ++seen;
            std::vector<testsupport::WindowXY> first, second;
            for (int k : {0, 1, 2}) first.push_back({testsupport::Project(camera, corners[k]).x, testsupport::Project(camera, corners[k]).y});
            for (int k : {0, 3, 1}) second.push_back({testsupport::Project(camera, corners[k]).x, testsupport::Project(camera, corners[k]).y});
            const int firstTex[3] = {0, 1, 2}, secondTex[3] = {0, 3, 1};
            bool found = false;
            // A flare is drawn as two triangles in succession, so neighbouring polygons are tried
            // as a pair. An index of -1 means a corner had no match within 0.05 pixel; otherwise
            // the index tells which vertex to compare.
            for (size_t q = 0; q + 1 < flares.size() && !found; ++q) {
                const auto a = testsupport::MatchCorners(*flares[q], first, 0.05);
                const auto b = testsupport::MatchCorners(*flares[q + 1], second, 0.05);
                if (std::count(a.begin(), a.end(), -1) + std::count(b.begin(), b.end(), -1) > 0) continue;
                found = true;
                for (int k = 0; k < 3; ++k) {
                    const auto& va = flares[q]->vertices[a[k]];
                    const auto& vb = flares[q + 1]->vertices[b[k]];
                    EXPECT_NEAR(va.colour[0], g, 1e-5);
                    EXPECT_NEAR(vb.colour[0], g, 1e-5);
                    EXPECT_EQ(va.tex[0], tex[firstTex[k]][0]);
                    EXPECT_EQ(va.tex[1], tex[firstTex[k]][1]);
                    EXPECT_EQ(vb.tex[0], tex[secondTex[k]][0]);
                    EXPECT_EQ(vb.tex[1], tex[secondTex[k]][1]);
                }
            }
            EXPECT_TRUE(found) << "flare " << j << " at (" << at.x << ", " << at.y << ", " << at.z << ") not drawn there";
        }
        EXPECT_GT(seen, 0);
    }
}

// The glow bars: bar i of size w is x -1..-0.5, y -0.215 +- w + o with
// o = (0.585 - w) sin(w t), colour (w, w, w, 2w); w is read off its colour.
TEST_F(TunnelScene, GlowBarsSwingAtTheirOwnRates) {
    const double t = 300;
    const auto primitives = testsupport::CaptureFeedback([&] { effects::DrawTunnelScene(static_cast<float>(t)); });
    std::vector<const FeedbackPrimitive*> bars;
    for (const FeedbackPrimitive& p : primitives) {
        if (p.kind != FeedbackPrimitive::Kind::Polygon || p.vertices[0].w != 1) continue;
        const auto& c = p.vertices[0].colour;
        // Picks out the bars among the 2-D polygons by their colour: three equal channels below
        // 0.1 and an alpha of twice that.
        if (c[0] == c[1] && c[1] == c[2] && std::fabs(c[3] - 2 * c[0]) < 1e-6 && c[0] < 0.1) bars.push_back(&p);
    }
    // Twenty bars of two triangles each, which the loop below takes in pairs.
    ASSERT_EQ(bars.size(), 40u);
    int moved = 0;
    for (size_t b = 0; b < 40; b += 2) {
        // Rounding to the 0.0001 grid removes the small error of the colour read back, which the
        // multiplication by t = 300 would enlarge.
        const double w = static_cast<float>(std::lround(bars[b]->vertices[0].colour[0] * 10000) / 10000.0);
        EXPECT_NEAR(bars[b]->vertices[0].colour[0], w, 1e-7) << "sizes are multiples of 0.0001";
        // The factor 0.585 - w shrinks the swing of larger bars, so whatever the size, the edges
        // stay between -0.215 - 0.585 = -0.8 and -0.215 + 0.585 = 0.37.
        const double o = (0.585 - w) * std::sin(w * t);
        moved += std::fabs(o) > 0.05;
        const double top = -0.215 + w + o, bottom = -0.215 - w + o;
        // Window positions for a 640 x 480 view: x -1 and -0.5 become 0 and 160, and y becomes (y
        // + 1) * 240.
        const std::vector<testsupport::WindowXY> first = {{0, (top + 1) * 240}, {160, (bottom + 1) * 240}, {160, (top + 1) * 240}};
        const std::vector<testsupport::WindowXY> second = {{0, (top + 1) * 240}, {0, (bottom + 1) * 240}, {160, (bottom + 1) * 240}};
        for (int v : testsupport::MatchCorners(*bars[b], first, 0.05)) EXPECT_GE(v, 0) << "bar " << b / 2 + 1 << ", w " << w;
        for (int v : testsupport::MatchCorners(*bars[b + 1], second, 0.05)) EXPECT_GE(v, 0) << "bar " << b / 2 + 1 << ", w " << w;
    }
    // Ensures that several bars are well away from their rest position, where a bar that never
    // swung would be noticed.
    EXPECT_GT(moved, 5);
}

// The caption (x 0..1, y -0.5..-0.8, colour 1) and the picture (x -1..0.5,
// y 0.8..-0.8, colour (0.9, 0.9, 1, 0.9)), each blended by its alpha over
// what lies below, the picture over the caption where they overlap.
TEST_F(TunnelScene, CaptionAndPictureAreBlendedOverTheTube) {
    // One frame drawn twice from a fresh load: once with a clear caption and
    // picture, once with the test pictures.
    const scenetest::PlainAndPictured frames = scenetest::DrawPlainAndPictured(
        {{"a54x.raw", 256, 64, 4, 50, {0, 0, 0, 0}},
         {"try2.raw", 512, 384, 4, 80, {0, 0, 0, 0}}},
        9, effects::LoadTunnelScene, [] { effects::DrawTunnelScene(300); });
    // The tint's alpha scales the picture's own. An opaque texel under the picture's tint has a =
    // 0.9, so red becomes 0.1 of what was below plus 0.9 * 0.9 = 0.81 of the texel.
    auto over = [](Colour below, Colour picture, Colour tint) {
        const double a = picture.a * tint.a;
        return Colour{below.r * (1 - a) + picture.r * tint.r * a, below.g * (1 - a) + picture.g * tint.g * a,
                      below.b * (1 - a) + picture.b * tint.b * a, 1};
    };
    // In the plain frame both pictures have alpha 0 and leave no trace, so its pixels are what
    // lies below them.
    auto plainAt = [&](float x, float y) {
        const auto p = scenetest::ScreenPixel(frames.plain, x, y);
        return Colour{p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, 1};
    };
    const Colour captionTint{1, 1, 1, 1}, pictureTint{0.9, 0.9, 1, 0.9};
    auto caption = [](float x, float y) { return PictureColour(x, (-0.5 - y) / 0.3, 50); };
    // Maps a screen point to texture coordinates, with v running downwards: (-0.25, 0.3) gives u =
    // 0.75 / 1.5 = 0.5 and v = 0.5 / 1.6 = 0.3125.
    auto picture = [](float x, float y) { return PictureColour((x + 1) / 1.5, (0.8 - y) / 1.6, 80); };
    struct Probe {
        float x, y;
        bool onCaption, onPicture;
    };
    const Probe probes[] = {{0.75f, -0.6f, true, false}, {0.6f, -0.52f, true, false}, {0.85f, -0.75f, true, false},
                            {-0.25f, 0.3f, false, true}, {-0.4f, 0.75f, false, true}, {0.3f, -0.65f, true, true}};
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << "at " << p.x << ", " << p.y);
        Colour expected = plainAt(p.x, p.y);
        // The caption must be applied before the picture. At the last probe, which lies on both,
        // the opposite order would give another colour.
        if (p.onCaption) expected = over(expected, caption(p.x, p.y), captionTint);
        if (p.onPicture) expected = over(expected, picture(p.x, p.y), pictureTint);
        EXPECT_TRUE(RgbNear(scenetest::ScreenPixel(frames.pictured, p.x, p.y), expected));
    }
}

}  // namespace
