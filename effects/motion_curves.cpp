// The two families of wobbles. Each curve is a sine plus a cosine of t with
// fixed angular frequencies (radians per unit of t), evaluated in double and
// rounded to float on return. Repeated curve numbers map onto the earlier row.
#include "effects/motion_curves.h"

#include <cmath>

namespace effects {

namespace {

// Weights and frequencies of one curve: sinWeight·a·sin(sinRate·t) + cosWeight·a·cos(cosRate·t).
struct CurveTerms {
    double sinWeight, sinRate, cosWeight, cosRate;
};

constexpr CurveTerms kFamilyA[11] = {
    {1.0, 0.045, 2.0, 0.032},   // 1
    {1.0, 0.025, 2.0, 0.022},   // 2
    {2.0, 0.015, 2.0, 0.032},   // 3
    {1.0, 0.015, 2.0, 0.022},   // 4
    {1.0, 0.045, 2.0, 0.032},   // 5 = 1
    {1.0, 0.1, 1.0, 0.022},     // 6
    {2.0, 0.0401, 2.0, 0.042},  // 7
    {1.0, 0.0101, 2.0, 0.042},  // 8
    {2.0, 0.035, 2.0, 0.032},   // 9
    {2.0, 0.0401, 2.0, 0.042},  // 10 = 7
    {1.0, 0.0101, 2.0, 0.042},  // 11 = 8
};

constexpr CurveTerms kFamilyB[11] = {
    {1.0, 0.041, 1.0, 0.01},    // 1
    {1.0, 0.021, 1.0, 0.07},    // 2
    {1.0, 0.01, 1.0, 0.04},     // 3
    {1.0, 0.021, 1.0, 0.02},    // 4
    {1.0, 0.021, 1.0, 0.07},    // 5 = 2
    {1.0, 0.021, 1.0, 0.02},    // 6 = 4
    {1.0, 0.031, 1.0, 0.04},    // 7
    {1.0, 0.021, 1.0, 0.02},    // 8 = 4
    {1.0, 0.041, 1.0, 0.01},    // 9 = 1
    {1.0, 0.021, 1.0, 0.07},    // 10 = 2
    {1.0, 0.01, 1.0, 0.04},     // 11 = 3
};

// Curve numbers outside 1..11 are not used by any caller; they give 0.
float EvaluateCurve(const CurveTerms (&family)[11], float t, int16_t curve, float amplitude) {
    if (curve < 1 || curve > 11) return 0.0f;
    const CurveTerms& c = family[curve - 1];
    const double a = amplitude;
    const double time = t;
    return static_cast<float>(c.sinWeight * a * std::sin(c.sinRate * time) +
                              c.cosWeight * a * std::cos(c.cosRate * time));
}

}  // namespace

float MotionCurveA(float t, int16_t curve, float amplitude) {
    return EvaluateCurve(kFamilyA, t, curve, amplitude);
}

float MotionCurveB(float t, int16_t curve, float amplitude) {
    return EvaluateCurve(kFamilyB, t, curve, amplitude);
}

}  // namespace effects
