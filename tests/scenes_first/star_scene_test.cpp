#include "effects/star_scene.h"

#include "core/shared.h"
#include "effects/scene_renderer.h"
#include "tests/scenes_first/scene_assets.h"
#include "tests/support/feedback.h"
#include "tests/support/gl_context.h"
#include "tests/support/transform.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using testsupport::Colour;
using testsupport::FeedbackPrimitive;
using testsupport::PictureColour;
using testsupport::RgbNear;

class StarScene : public scenetest::SceneSuite {
protected:
    void SetUp() override {
        core::FixedRandomSeed = true;
        effects::LoadStarScene();
        scenetest::BeginFrame();
    }

    // DrawStarScene takes t; the 2-D layers run at t' = t + 0.01.
    static void DrawAtLayerTime(double layerTime) {
        effects::DrawStarScene(static_cast<float>(layerTime - 0.01));
    }
};

// The median of the 3 x 3 pixels around a point, so a single star point
// landing there does not count.
testsupport::Rgba QuietPixelAt(float ndcX, float ndcY) {
    const int cx = testsupport::PixelX(ndcX), cy = testsupport::PixelY(ndcY);
    std::array<std::array<int, 9>, 3> channels{};
    for (int dy = -1, n = 0; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx, ++n) {
            const auto p = testsupport::ReadPixel(cx + dx, cy + dy);
            for (int c = 0; c < 3; ++c) channels[c][n] = p[c];
        }
    testsupport::Rgba median{0, 0, 0, 255};
    for (int c = 0; c < 3; ++c) {
        std::nth_element(channels[c].begin(), channels[c].begin() + 4, channels[c].end());
        median[c] = static_cast<uint8_t>(channels[c][4]);
    }
    return median;
}

// The file's camera: fov 60 from the origin along +y, z up, scaled by 0.05.
testsupport::Mat4 StarCamera() {
    using namespace testsupport;
    return Perspective(scenetest::kStarFov, 4.0 / 3.0, 0.1, 100000) * Scaling(0.05, 0.05, 0.05) *
           LookAt({0, 0, 0}, {0, 1, 0}, {0, 0, 1});
}

// Object k's placement at t: its path point, then the spin of the table
// (degrees per unit of t about X, Y, Z), each angle stored as a float.
testsupport::Mat4 StarObjectPlacement(int k, double t) {
    using namespace testsupport;
    const double spin[4][3] = {{0, 42, 81}, {16, 73, 0}, {33, 0, 29}, {0, 0, 0}};
    const Vec at = scenetest::kStarObjectAt[k];
    auto angle = [&](int axis) { return static_cast<double>(static_cast<float>(spin[k][axis] * t)); };
    return Translation(at.x, at.y, at.z) * Rotation(angle(0), 1, 0, 0) * Rotation(angle(1), 0, 1, 0) *
           Rotation(angle(2), 0, 0, 1);
}

// Logo (additive, colour a/2) at the centre; picture (colour and alpha a,
// times its own alpha) at the right, over a black background.
TEST_F(StarScene, PictureAndLogoFadeWithLayerTime) {
    struct Case {
        double layerTime;
        double logo;     // a of the logo
        double picture;  // a of the picture
    };
    const Case cases[] = {
        {19.4, 0, 0},   {19.9, 0.5, 0}, {20.4, 1, 0},   {23.0, 1, 0},   {23.5, 0.5, 0},
        {24.0, 0, 0.5}, {24.5, 0, 1},   {25.5, 0, 1},   {26.0, 0, 0.5}, {26.5, 0, 0},
    };
    auto over = [](double a, const Colour& c) {  // the picture blended over black
        return Colour{a * c.r * a * c.a, a * c.g * a * c.a, a * c.b * a * c.a, 1};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layerTime);
        scenetest::BeginFrame();
        DrawAtLayerTime(c.layerTime);
        // The logo spans x -0.4..0.4, y 0.7..-0.7: (0, 0) is its texel (0.5, 0.5).
        const Colour logo = PictureColour(0.5, 0.5, 60), under = over(c.picture, PictureColour(0.5, 0.5, 30));
        const double half = c.logo / 2;
        EXPECT_TRUE(RgbNear(QuietPixelAt(0, 0), {under.r + half * logo.r, under.g + half * logo.g, under.b + half * logo.b}));
        // Near the top of the logo, in its marked top edge.
        const Colour logoTop = PictureColour(0.375, 0.05 / 1.4, 60), underTop = over(c.picture, PictureColour(0.45, 0.15 / 1.6, 30));
        EXPECT_TRUE(RgbNear(QuietPixelAt(-0.1f, 0.65f),
                            {underTop.r + half * logoTop.r, underTop.g + half * logoTop.g, underTop.b + half * logoTop.b}));
        EXPECT_TRUE(RgbNear(QuietPixelAt(0.7f, 0), over(c.picture, PictureColour(0.85, 0.5, 30))));
    }
}

TEST_F(StarScene, ClosingFadeDarkensTheBandFromLayerTime26_3) {
    // A white picture left on screen at (0.7, 0): the last of the wide
    // picture (a = 1 - (t' - 25.5)) blended over it, then the fade
    // (t' - 26.3) * 2 over both.
    struct Case {
        double layerTime;
        double picture, fade;
    };
    const Case cases[] = {{26.3, 0.2, 0}, {26.45, 0.05, 0.3}, {26.55, 0, 0.5}, {26.8, 0, 1}, {27.2, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layerTime);
        scenetest::BeginFrame();
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        effects::Scenes.sceneFile.clearOnDraw = false;
        DrawAtLayerTime(c.layerTime);
        const Colour p = PictureColour(0.85, 0.5, 30);
        const double alpha = c.picture * p.a, keep = 1 - c.fade;
        auto channel = [&](double texel) { return keep * ((1 - alpha) + c.picture * texel * alpha); };
        EXPECT_TRUE(RgbNear(QuietPixelAt(0.7f, 0), {channel(p.r), channel(p.g), channel(p.b)}));
        EXPECT_TRUE(RgbNear(QuietPixelAt(0.7f, 0.9f), {1, 1, 1}));  // outside the band
    }
}

TEST_F(StarScene, OnlyTheFirstObjectMayClear) {
    // Red left from before: object 0 clears it, object 1 (the square, tinted
    // (1, 0.7, 0.7)) is added, and the later objects must not clear again.
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    effects::Scenes.sceneFile.clearOnDraw = true;
    DrawAtLayerTime(0.01);
    EXPECT_FALSE(effects::Scenes.sceneFile.clearOnDraw);
    EXPECT_TRUE(RgbNear(QuietPixelAt(-0.65f, -0.61f), {1, 0.7, 0.7}));
    const std::vector<uint8_t> screen = scenetest::ReadScreen();
    int red = 0;
    for (size_t i = 0; i < screen.size(); i += 4) red += screen[i] == 255 && screen[i + 1] == 0 && screen[i + 2] == 0;
    EXPECT_EQ(red, 0) << "pixels still showing the red from before";
}

// Each object spins at its own rates and in its own tint, at times where
// every rate shows; the feedback gives where GL put each corner.
TEST_F(StarScene, EachObjectSpinsAndIsTintedByItsRowOfTheTable) {
    const Colour tint[4] = {{0.7, 0.7, 1.0}, {1.0, 0.7, 0.7}, {0.7, 1.0, 0.7}, {0.4, 0.4, 0.8}};
    const std::vector<testsupport::Vec> square = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    const std::vector<std::vector<int>> faces[4] = {{{0, 1, 2}}, {{0, 1, 2}, {0, 2, 3}}, {{0, 1, 2}}, {{0, 1, 2}}};
    for (double t : {1.3, 3.7}) {
        SCOPED_TRACE(t);
        const auto primitives = testsupport::CaptureFeedback([&] { effects::DrawStarScene(static_cast<float>(t)); });
        size_t next = 0;
        for (int k = 0; k < 4; ++k) {
            const testsupport::Mat4 m = StarCamera() * StarObjectPlacement(k, t);
            for (const std::vector<int>& face : faces[k]) {
                SCOPED_TRACE(testing::Message() << "object " << k);
                ASSERT_LT(next, primitives.size());
                const FeedbackPrimitive& p = primitives[next++];
                ASSERT_EQ(p.kind, FeedbackPrimitive::Kind::Polygon);
                ASSERT_EQ(p.vertices.size(), 3u);
                std::vector<testsupport::WindowXY> want;
                for (int corner : face) {
                    const testsupport::WindowPoint w =
                        testsupport::Project(m, k == 1 ? square[corner] : scenetest::kStarTriangle[corner]);
                    want.push_back({w.x, w.y});
                }
                for (int v : testsupport::MatchCorners(p, want, 0.05)) {
                    ASSERT_GE(v, 0) << "a corner is not where the table's spin puts it";
                    EXPECT_NEAR(p.vertices[v].colour[0], tint[k].r, 1e-6);
                    EXPECT_NEAR(p.vertices[v].colour[1], tint[k].g, 1e-6);
                    EXPECT_NEAR(p.vertices[v].colour[2], tint[k].b, 1e-6);
                }
            }
        }
    }
}

// The 10000 points, as the loader draws them from the fixed seed, seen
// through the file's camera and object 3's path translation, unturned.
TEST_F(StarScene, StarFieldUsesTheMatricesObjectThreeLeft) {
    struct Star {
        testsupport::Vec p;
        double grey;
    };
    std::vector<Star> field;
    core::ReseedRandomFromClock();
    for (int i = 0; i < effects::detail::StarFieldSize(); ++i) {
        Star s;
        s.p.x = core::Random(40000) - 20000;
        s.p.y = core::Random(40000) - 20000;
        s.p.z = core::Random(40000) - 20000;
        s.grey = static_cast<float>(core::Random(100) / 100.0);
        field.push_back(s);
    }
    const double t = 2.6;
    const testsupport::Mat4 m = StarCamera() * StarObjectPlacement(3, t);
    const auto primitives = testsupport::CaptureFeedback([&] { effects::DrawStarScene(static_cast<float>(t)); });
    std::vector<testsupport::FeedbackVertex> points;
    for (const FeedbackPrimitive& p : primitives)
        if (p.kind == FeedbackPrimitive::Kind::Point) points.push_back(p.vertices[0]);

    // Every point well inside the view comes back, in order, where the
    // camera puts it; none comes back that could not be in view.
    int inside = 0, possible = 0;
    size_t next = 0;
    for (const Star& s : field) {
        const testsupport::Clip c = testsupport::Apply(m, s.p);
        if (c.w <= 0) continue;
        const double margin = 1.01;
        if (std::fabs(c.x) > margin * c.w || std::fabs(c.y) > margin * c.w || std::fabs(c.z) > margin * c.w) continue;
        ++possible;
        if (!testsupport::InsideView({c.x * margin, c.y * margin, c.z, c.w})) continue;
        ++inside;
        const testsupport::WindowPoint want = testsupport::ToWindow(c);
        while (next < points.size() &&
               (std::fabs(points[next].x - want.x) > 0.1 || std::fabs(points[next].y - want.y) > 0.1))
            ++next;
        ASSERT_LT(next, points.size()) << "point at (" << want.x << ", " << want.y << ") not drawn";
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(points[next].colour[c], s.grey, 1e-6) << "channel " << c;
        ++next;
    }
    EXPECT_GT(inside, 500) << possible << " possible, " << points.size() << " drawn";
    EXPECT_GE(static_cast<int>(points.size()), inside);
    EXPECT_LE(static_cast<int>(points.size()), possible);
}

// On screen every star point is its own grey in all three channels. The
// points GL draws (from feedback) are looked up in the drawn picture where
// one lies alone, clear of the objects and of a pixel's edge; a whole
// picture's difference would not see 10000 single pixels tinted.
TEST_F(StarScene, StarPointsShowTheirGreyInEveryChannel) {
    const float t = 2.6f;
    const auto primitives = testsupport::CaptureFeedback([&] { effects::DrawStarScene(t); });
    scenetest::BeginFrame();
    effects::DrawStarScene(t);
    const std::vector<uint8_t> screen = scenetest::ReadScreen();

    // Window pixels (from the bottom) near an object, and how many points
    // land on each pixel.
    std::vector<int> pointsOn(testsupport::kTestWidth * testsupport::kTestHeight, 0);
    std::vector<bool> nearObject(pointsOn.size(), false);
    auto index = [](int x, int y) { return static_cast<size_t>(y) * testsupport::kTestWidth + static_cast<size_t>(x); };
    auto onScreen = [](int x, int y) { return x >= 0 && y >= 0 && x < testsupport::kTestWidth && y < testsupport::kTestHeight; };
    for (const FeedbackPrimitive& p : primitives) {
        if (p.kind == FeedbackPrimitive::Kind::Point) {
            const int x = static_cast<int>(std::floor(p.vertices[0].x)), y = static_cast<int>(std::floor(p.vertices[0].y));
            if (onScreen(x, y)) ++pointsOn[index(x, y)];
        } else if (p.kind == FeedbackPrimitive::Kind::Polygon) {
            double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
            for (const testsupport::FeedbackVertex& v : p.vertices) {
                left = std::min(left, v.x), right = std::max(right, v.x);
                bottom = std::min(bottom, v.y), top = std::max(top, v.y);
            }
            for (int y = static_cast<int>(bottom) - 2; y <= static_cast<int>(top) + 2; ++y)
                for (int x = static_cast<int>(left) - 2; x <= static_cast<int>(right) + 2; ++x)
                    if (onScreen(x, y)) nearObject[index(x, y)] = true;
        }
    }
    auto alone = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (!onScreen(x + dx, y + dy) || nearObject[index(x + dx, y + dy)]) return false;
                if (pointsOn[index(x + dx, y + dy)] != (dx == 0 && dy == 0 ? 1 : 0)) return false;
            }
        return true;
    };

    int checked = 0, wrong = 0;
    std::string firstWrong;
    for (const FeedbackPrimitive& p : primitives) {
        if (p.kind != FeedbackPrimitive::Kind::Point) continue;
        const testsupport::FeedbackVertex& v = p.vertices[0];
        const double fx = v.x - std::floor(v.x), fy = v.y - std::floor(v.y);
        if (fx < 0.05 || fx > 0.95 || fy < 0.05 || fy > 0.95) continue;
        const int x = static_cast<int>(std::floor(v.x)), y = static_cast<int>(std::floor(v.y));
        if (!onScreen(x, y) || !alone(x, y)) continue;
        ++checked;
        const size_t at = 4 * ((testsupport::kTestHeight - 1 - static_cast<size_t>(y)) * testsupport::kTestWidth + static_cast<size_t>(x));
        const int grey = static_cast<int>(std::lround(v.colour[0] * 255));
        bool ok = true;
        for (int c = 0; c < 3; ++c) ok = ok && std::abs(screen[at + c] - grey) <= 1;
        if (!ok && wrong++ == 0)
            firstWrong = testing::PrintToString(std::array<int, 3>{screen[at], screen[at + 1], screen[at + 2]}) +
                         " at (" + std::to_string(x) + ", " + std::to_string(y) + "), grey " + std::to_string(grey);
    }
    EXPECT_GT(checked, 300);
    EXPECT_EQ(wrong, 0) << "of " << checked << " points, first " << firstWrong;
}

TEST_F(StarScene, SparkListKeepsItsStartSparkUntilLayerTime5) {
    DrawAtLayerTime(4.99);
    EXPECT_EQ(effects::CountSparks(effects::detail::StarSparkList()), 1);
}

TEST_F(StarScene, FirstSparkPassRemovesTheStartSparkThenSpawnsFour) {
    const double layerTime = 5.5;
    DrawAtLayerTime(layerTime);
    const effects::SparkList& list = effects::detail::StarSparkList();
    ASSERT_EQ(effects::CountSparks(list), 4);
    const float tl = static_cast<float>(static_cast<float>(layerTime - 0.01) + 0.01);
    for (const effects::Spark* s = list.head->next; s; s = s->next) {
        EXPECT_FLOAT_EQ(s->x, static_cast<float>((tl - 6.0) * 1.3));
        EXPECT_FLOAT_EQ(s->y, static_cast<float>((tl - 6.0) / 8 + 0.3));
        EXPECT_FLOAT_EQ(s->size, static_cast<float>(1 - (tl - 6.0) / 1.2));
        EXPECT_EQ(s->r, s->g);
        EXPECT_EQ(s->b, 1.0f);
        EXPECT_LE(s->vy, -0.007f);
        EXPECT_GE(s->vy, -0.01199f);
    }
}

TEST_F(StarScene, TrailEndsOnItsOwnAfterLayerTime7_2) {
    for (int frame = 0; frame < 200; ++frame) DrawAtLayerTime(7.3);
    // Sparks spawned at size <= 0 live for one update: only the last four remain.
    EXPECT_EQ(effects::CountSparks(effects::detail::StarSparkList()), 4);
}

}  // namespace
