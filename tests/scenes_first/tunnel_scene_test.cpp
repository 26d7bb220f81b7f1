#include "effects/tunnel_scene.h"

#include "core/shared.h"
#include "tests/scenes_first/scene_assets.h"
#include "tests/support/gl_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

class TunnelScene : public scenetest::SceneSuite {
protected:
    void SetUp() override {
        core::SeedRandom(9);
        core::AnimFrameIndex = 122;
        effects::LoadTunnelScene();
        scenetest::BeginFrame();
    }
};

TEST_F(TunnelScene, CentreLineFollowsCurveOneOfBothFamilies) {
    struct Case {
        int i;
        Vec3 point;
    };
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
        EXPECT_EQ(p.z, c.point.z);
    }
}

TEST_F(TunnelScene, FirstFrameLightsOnlyTheFirstSegmentsFromAllFifteenFlares) {
    for (int i : {0, 1, 2, 3, 4, 5, 20, 149}) {
        SCOPED_TRACE(i);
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
    EXPECT_NEAR(effects::detail::FlareLight(0), 1 - 6.5 / 55, 1e-5);
}

TEST_F(TunnelScene, RingWrapsFromVertex39ToVertex0) {
    const Vec3 p0 = effects::detail::TunnelPathPoint(0);
    const Vec3 p1 = effects::detail::TunnelPathPoint(1);
    const auto quad = effects::detail::TunnelWallQuad(0, 39, 0.25f, 0.75f);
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
    const double angle = 900 * std::numbers::pi / 180;  // 3 t degrees for k = 0
    EXPECT_NEAR(quad[0].position.x, p0.x + 2 * std::sin(angle), 1e-5);
    EXPECT_NEAR(quad[0].position.y, p0.y + 2 * std::cos(angle), 1e-5);
}

}  // namespace
