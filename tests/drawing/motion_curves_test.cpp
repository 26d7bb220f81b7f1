#include "effects/motion_curves.h"

#include <gtest/gtest.h>

#include <cmath>

using effects::MotionCurveA;
using effects::MotionCurveB;

namespace {

TEST(MotionCurves, AtTimeZeroGiveTheCosineWeight) {
    for (int16_t curve = 1; curve <= 11; ++curve) {
        EXPECT_FLOAT_EQ(MotionCurveA(0.0f, curve, 1.5f), curve == 6 ? 1.5f : 3.0f) << curve;
        EXPECT_FLOAT_EQ(MotionCurveB(0.0f, curve, 1.5f), 1.5f) << curve;
    }
}

// Every row of both families at t = 137.25, amplitude 0.75, worked out
// apart from the program (seven places). There both frequencies and both
// weights of every row show: swapping them, or 0.04 for 0.0401, moves the
// value by 0.002 or more.
TEST(MotionCurves, EveryRowAtAWorkedTime) {
    struct Row {
        char family;
        int16_t curve;
        double value;
    };
    const Row rows[] = {
        {'A', 1, -0.5524524},   // a sin(0.045 t) + 2a cos(0.032 t)
        {'A', 2, -1.7030518},   // a sin(0.025 t) + 2a cos(0.022 t)
        {'A', 3, 0.8525374},    // 2a sin(0.015 t) + 2a cos(0.032 t)
        {'A', 4, -0.8263634},   // a sin(0.015 t) + 2a cos(0.022 t)
        {'A', 5, -0.5524524},   // as 1
        {'A', 6, -0.0572258},   // a sin(0.1 t) + a cos(0.022 t)
        {'A', 7, 0.2483640},    // 2a sin(0.0401 t) + 2a cos(0.042 t)
        {'A', 8, 2.0399688},    // a sin(0.0101 t) + 2a cos(0.042 t)
        {'A', 9, -1.9661479},   // 2a sin(0.035 t) + 2a cos(0.032 t)
        {'A', 10, 0.2483640},   // as 7
        {'A', 11, 2.0399688},   // as 8
        {'B', 1, -0.3096760},   // a sin(0.041 t) + a cos(0.01 t)
        {'B', 2, -0.5451806},   // a sin(0.021 t) + a cos(0.07 t)
        {'B', 3, 1.2614870},    // a sin(0.01 t) + a cos(0.04 t)
        {'B', 4, -0.4994530},   // a sin(0.021 t) + a cos(0.02 t)
        {'B', 5, -0.5451806},   // as 2
        {'B', 6, -0.4994530},   // as 4
        {'B', 7, -0.1466393},   // a sin(0.031 t) + a cos(0.04 t)
        {'B', 8, -0.4994530},   // as 4
        {'B', 9, -0.3096760},   // as 1
        {'B', 10, -0.5451806},  // as 2
        {'B', 11, 1.2614870},   // as 3
    };
    for (const Row& r : rows) {
        const float got = r.family == 'A' ? MotionCurveA(137.25f, r.curve, 0.75f) : MotionCurveB(137.25f, r.curve, 0.75f);
        EXPECT_NEAR(got, r.value, 5e-7) << r.family << r.curve;
    }
}

TEST(MotionCurves, TunnelPointAndMirroredTime) {
    EXPECT_NEAR(MotionCurveA(25.0f, 1, 0.6f), 1.37741, 1e-5);
    EXPECT_NEAR(MotionCurveB(25.0f, 1, 0.7f), 1.27654, 1e-5);
    EXPECT_EQ(MotionCurveA(25.0f, 1, 0.0f), 0.0f);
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

}  // namespace
