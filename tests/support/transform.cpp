/*
 * Builds 4x4 matrices in doubles and carries points through them to window positions, giving
 * expected values computed without any GL call. The builders' results are chained with operator*,
 * where the rightmost factor acts on the point first. Apply then yields clip coordinates, which
 * InsideView tests before the divide by w and ToWindow divides and scales to the test window.
 */
#include "tests/support/transform.h"

#include "tests/support/gl_context.h"

#include <cmath>
#include <numbers>

namespace testsupport {

Mat4 Identity() {
    Mat4 r;
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1;
    return r;
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    // The sums rely on Mat4 starting at all zeros.
    return r;
}

Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Normalised(Vec v) {
    // The vector must not be zero: its length is the divisor, and the components would come out as
    // NaN.
    const double length = std::sqrt(Dot(v, v));
    return {v.x / length, v.y / length, v.z / length};
}

Mat4 Rotation(double degrees, double x, double y, double z) {
    const Vec a = Normalised({x, y, z});
    // With 90 degrees about z, c is 0 and s and k are 1, so (1, 0, 0) turns to (0, 1, 0),
    // counter-clockwise.
    const double angle = degrees * std::numbers::pi / 180, c = std::cos(angle), s = std::sin(angle), k = 1 - c;
    Mat4 r = Identity();
    r.m[0] = {a.x * a.x * k + c, a.x * a.y * k - a.z * s, a.x * a.z * k + a.y * s, 0};
    r.m[1] = {a.y * a.x * k + a.z * s, a.y * a.y * k + c, a.y * a.z * k - a.x * s, 0};
    r.m[2] = {a.z * a.x * k - a.y * s, a.z * a.y * k + a.x * s, a.z * a.z * k + c, 0};
    return r;
}

Mat4 Scaling(double x, double y, double z) {
    Mat4 r = Identity();
    r.m[0][0] = x;
    r.m[1][1] = y;
    r.m[2][2] = z;
    return r;
}

Mat4 Translation(double x, double y, double z) {
    Mat4 r = Identity();
    r.m[0][3] = x;
    r.m[1][3] = y;
    r.m[2][3] = z;
    return r;
}

Mat4 Ortho(double left, double right, double bottom, double top, double near, double far) {
    Mat4 r = Identity();
    r.m[0][0] = 2 / (right - left);
    r.m[1][1] = 2 / (top - bottom);
    r.m[2][2] = -2 / (far - near);
    r.m[0][3] = -(right + left) / (right - left);
    r.m[1][3] = -(top + bottom) / (top - bottom);
    r.m[2][3] = -(far + near) / (far - near);
    return r;
}

Mat4 Perspective(double fovyDegrees, double aspect, double near, double far) {
    // Dividing by 360 halves the angle as well as converting it: 90 degrees gives tan(45 degrees),
    // so f is 1.
    const double f = 1 / std::tan(fovyDegrees * std::numbers::pi / 360);
    // Starts from zeros, not Identity(), because m[3][3] must stay 0 for w to become -z.
    Mat4 r;
    r.m[0][0] = f / aspect;
    r.m[1][1] = f;
    r.m[2][2] = (far + near) / (near - far);
    r.m[2][3] = 2 * far * near / (near - far);
    r.m[3][2] = -1;
    return r;
}

Mat4 LookAt(Vec eye, Vec centre, Vec up) {
    const Vec f = Normalised({centre.x - eye.x, centre.y - eye.y, centre.z - eye.z});
    const Vec s = Normalised(Cross(f, up));
    // s and f are perpendicular unit vectors, so u already has length 1.
    const Vec u = Cross(s, f);
    Mat4 r = Identity();
    r.m[0] = {s.x, s.y, s.z, 0};
    r.m[1] = {u.x, u.y, u.z, 0};
    r.m[2] = {-f.x, -f.y, -f.z, 0};
    // The translation acts first, bringing the eye to the origin before the axes are turned.
    return r * Translation(-eye.x, -eye.y, -eye.z);
}

Clip Apply(const Mat4& m, Vec p) {
    const double v[4] = {p.x, p.y, p.z, 1};
    double r[4] = {};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) r[i] += m.m[i][k] * v[k];
    return {r[0], r[1], r[2], r[3]};
}

WindowPoint ToWindow(const Clip& c) {
    // Needs a nonzero w. For x = 2 and w = 4, the quotient 0.5 lands at 1.5 * 640 / 2 = 480.
    return {(c.x / c.w + 1) * kTestWidth / 2, (c.y / c.w + 1) * kTestHeight / 2, (c.z / c.w + 1) / 2, c.w};
}

bool InsideView(const Clip& c) {
    // A point behind the eye of a perspective has negative w and is refused before its coordinates
    // are compared.
    return c.w > 0 && std::fabs(c.x) <= c.w && std::fabs(c.y) <= c.w && std::fabs(c.z) <= c.w;
}

}  // namespace testsupport
