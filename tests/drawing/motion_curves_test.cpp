#include "effects/motion_curves.h"

#include <gtest/gtest.h>

#include <cmath>

using effects::MotionCurveA;
using effects::MotionCurveB;

TEST(MotionCurves, AtTimeZeroGiveTheCosineWeight) {
    for (int16_t curve = 1; curve <= 11; ++curve) {
        EXPECT_FLOAT_EQ(MotionCurveA(0.0f, curve, 1.5f), curve == 6 ? 1.5f : 3.0f) << curve;
        EXPECT_FLOAT_EQ(MotionCurveB(0.0f, curve, 1.5f), 1.5f) << curve;
    }
}

TEST(MotionCurves, KnownValues) {
    struct Case { float value; double expected; };
    const Case cases[] = {
        {MotionCurveA(25.0f, 1, 0.6f), 0.6 * std::sin(1.125) + 1.2 * std::cos(0.8)},
        {MotionCurveB(25.0f, 1, 0.7f), 0.7 * std::sin(1.025) + 0.7 * std::cos(0.25)},
        {MotionCurveA(100.0f, 7, 1.0f), 2 * std::sin(4.01) + 2 * std::cos(4.2)},
        {MotionCurveA(100.0f, 8, 1.0f), std::sin(1.01) + 2 * std::cos(4.2)},
        {MotionCurveB(100.0f, 7, 2.0f), 2 * std::sin(3.1) + 2 * std::cos(4.0)},
        {MotionCurveA(25.0f, 1, 0.0f), 0.0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value, static_cast<float>(c.expected));
    EXPECT_NEAR(MotionCurveA(25.0f, 1, 0.6f), 1.37741, 1e-5);
    EXPECT_NEAR(MotionCurveB(25.0f, 1, 0.7f), 1.27654, 1e-5);
}

TEST(MotionCurves, RepeatedRowsAndMirroredTime) {
    const struct { int16_t curve, same; } repeatsA[] = {{5, 1}, {10, 7}, {11, 8}};
    const struct { int16_t curve, same; } repeatsB[] = {{5, 2}, {6, 4}, {8, 4}, {9, 1}, {10, 2}, {11, 3}};
    for (float t : {-37.5f, 3.0f, 812.25f}) {
        for (auto r : repeatsA) EXPECT_EQ(MotionCurveA(t, r.curve, 0.8f), MotionCurveA(t, r.same, 0.8f));
        for (auto r : repeatsB) EXPECT_EQ(MotionCurveB(t, r.curve, 0.8f), MotionCurveB(t, r.same, 0.8f));
    }
    // Negative time flips the sine terms only.
    const double t = 40.0;
    EXPECT_FLOAT_EQ(MotionCurveA(-40.0f, 3, 1.0f), float(-2 * std::sin(0.015 * t) + 2 * std::cos(0.032 * t)));
}

TEST(MotionCurves, CurveNumbersOutsideTheFamilyGiveZero) {
    for (int16_t curve : {int16_t(0), int16_t(12), int16_t(-3)}) {
        EXPECT_EQ(MotionCurveA(10.0f, curve, 1.0f), 0.0f);
        EXPECT_EQ(MotionCurveB(10.0f, curve, 1.0f), 0.0f);
    }
}
