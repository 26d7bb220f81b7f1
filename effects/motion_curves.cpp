// Placeholder: replaced by the motion curves.
#include "effects/motion_curves.h"
namespace effects {
float MotionCurveA(float, int16_t, float) { return 0; }
float MotionCurveB(float, int16_t, float) { return 0; }
}
