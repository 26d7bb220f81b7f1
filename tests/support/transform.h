// Matrices worked out in the test, apart from OpenGL and GLU: the textbook
// forms of glRotate, glScale, glTranslate, glOrtho, gluPerspective and
// gluLookAt, and where a point lands in the 640 x 480 test window.
#pragma once

#include <array>

namespace testsupport {

struct Vec {
    double x = 0, y = 0, z = 0;
};

// Row-major: m[row][column]; a point is a column vector, M * p.
struct Mat4 {
    std::array<std::array<double, 4>, 4> m{};
};

Mat4 Identity();
Mat4 operator*(const Mat4& a, const Mat4& b);
Mat4 Rotation(double degrees, double x, double y, double z);
Mat4 Scaling(double x, double y, double z);
Mat4 Translation(double x, double y, double z);
Mat4 Ortho(double left, double right, double bottom, double top, double near, double far);
Mat4 Perspective(double fovyDegrees, double aspect, double near, double far);
Mat4 LookAt(Vec eye, Vec centre, Vec up);

struct Clip {
    double x = 0, y = 0, z = 0, w = 1;
};
Clip Apply(const Mat4& m, Vec p);

// Window coordinates as OpenGL gives them: x from the left, y from the
// bottom, depth 0..1; w is the clip w (the eye distance in a perspective).
struct WindowPoint {
    double x = 0, y = 0, depth = 0, w = 1;
};
WindowPoint ToWindow(const Clip& c);
inline WindowPoint Project(const Mat4& m, Vec p) { return ToWindow(Apply(m, p)); }
// Whether a clip-space point lies inside the view volume (no clipping).
bool InsideView(const Clip& c);

Vec Cross(Vec a, Vec b);
double Dot(Vec a, Vec b);
Vec Normalised(Vec v);

}  // namespace testsupport
