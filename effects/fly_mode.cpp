// Fly mode: the landscape of the city scene under a mouse-steered camera,
// with a label in the top-left corner. It feeds no frame counter.
#include "effects/fly_mode.h"

#include "display/rect.h"
#include "effects/city_data.h"
#include "effects/city_scene.h"

#include <GL/gl.h>

namespace effects {
namespace {

constexpr double kSteerCentre = 400.0;   // middle of the 800-wide virtual screen
constexpr double kSteerPerDegree = 6.0;  // the edges give about +-66.7 degrees of roll
constexpr float kDriftDivisor = 36.0f;
constexpr double kClimbPerUnit = 30.0;   // the bottom edge keeps the camera near 20 up

void DrawLabel() {
    glBindTexture(GL_TEXTURE_2D, CityTexture.flyLabel);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    display::DrawRect(-1.0f, 0.8f, -0.2f, 0.4f, {0.0f, 0.0f, 0.98f, 1.0f});
}

}  // namespace

void DrawFlyMode(float steer, float climb, float t) {
    const float forwardY = static_cast<float>((t + 4.5) * 101.0);
    const float roll = static_cast<float>((steer - kSteerCentre) / kSteerPerDegree);
    const float heightFloor = static_cast<float>(climb / kClimbPerUnit);
    DrawCityView(forwardY, roll, kDriftDivisor, heightFloor);
    DrawLabel();
}

}  // namespace effects
