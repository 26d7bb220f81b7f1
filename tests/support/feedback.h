// What OpenGL itself computes for every vertex it would draw, read back in
// feedback mode: window position, clip w, clamped colour and the texture
// coordinate after the texture matrix. Primitives the view volume cuts come
// back clipped; those wholly outside do not come back at all.
#pragma once

#include <array>
#include <functional>
#include <vector>

namespace testsupport {

struct FeedbackVertex {
    double x = 0, y = 0, depth = 0, w = 1;   // window x, y from the bottom, depth 0..1, clip w
    std::array<double, 4> colour{};
    std::array<double, 4> tex{};              // s, t, r, q
};

struct FeedbackPrimitive {
    enum class Kind { Point, Line, Polygon, Other } kind = Kind::Other;
    std::vector<FeedbackVertex> vertices;
};

// For each expected window point (x, y), the index of the primitive's
// vertex within `tolerance` pixels of it, or -1: OpenGL may hand a
// polygon's corners back starting at another corner.
struct WindowXY {
    double x = 0, y = 0;
};
std::vector<int> MatchCorners(const FeedbackPrimitive& primitive, const std::vector<WindowXY>& expected,
                              double tolerance);

// Runs `draw` with the render mode switched to feedback on the current
// context and returns the primitives in the order they were sent.
std::vector<FeedbackPrimitive> CaptureFeedback(const std::function<void()>& draw);

}  // namespace testsupport
