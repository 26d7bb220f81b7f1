/*
 * Draws once in GL feedback mode and turns the floats the driver leaves behind into primitives
 * with full vertices. The stream carries no index: each record opens with a token that fixes how
 * many floats follow, so one wrong size misreads everything after it. A current context must exist
 * before the capture; the corner matching works on the captured data alone.
 */
#include "tests/support/feedback.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

namespace testsupport {

namespace {

constexpr GLsizei kCapacity = 1 << 23;   // floats; a tunnel frame needs about half a million
constexpr size_t kVertexFloats = 12;     // GL_4D_COLOR_TEXTURE: x y z w, r g b a, s t r q

FeedbackVertex ReadVertex(const float* v) {
    FeedbackVertex out;
    out.x = v[0];
    out.y = v[1];
    out.depth = v[2];
    out.w = v[3];
    for (int i = 0; i < 4; ++i) {
        out.colour[i] = v[4 + i];
        out.tex[i] = v[8 + i];
    }
    return out;
}

}  // namespace

std::vector<int> MatchCorners(const FeedbackPrimitive& primitive, const std::vector<WindowXY>& expected,
                              double tolerance) {
    std::vector<int> found;
    for (const WindowXY& e : expected) {
        int match = -1;
        // The first vertex in range wins, and it is not used up: two expected points close
        // together can get the same index.
        for (size_t i = 0; i < primitive.vertices.size() && match < 0; ++i) {
            const FeedbackVertex& v = primitive.vertices[i];
            if (std::fabs(v.x - e.x) <= tolerance && std::fabs(v.y - e.y) <= tolerance) match = static_cast<int>(i);
        }
        found.push_back(match);
    }
    return found;
}

std::vector<FeedbackPrimitive> CaptureFeedback(const std::function<void()>& draw) {
    // Static, so the 8388608 floats (32 MiB) are allocated once and reused; each capture
    // overwrites the last, which is why vertices are copied out.
    static std::vector<float> buffer(kCapacity);
    // GL rejects a buffer change while feedback mode is on, so this comes before the switch.
    glFeedbackBuffer(kCapacity, GL_4D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode is what yields the number of floats written, negative if they did not
    // fit.
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<FeedbackPrimitive> primitives;
    if (used < 0) {
        ADD_FAILURE() << "feedback buffer overflow";
        return primitives;
    }
    size_t i = 0;
    const size_t end = static_cast<size_t>(used);
    while (i < end) {
        const GLenum token = static_cast<GLenum>(buffer[i++]);
        FeedbackPrimitive p;
        size_t count = 1;
        switch (token) {
        case GL_POINT_TOKEN: p.kind = FeedbackPrimitive::Kind::Point; break;
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN: p.kind = FeedbackPrimitive::Kind::Line; count = 2; break;
        // The corner count follows the token: a triangle takes 1 + 1 + 3 * 12 = 38 floats.
        case GL_POLYGON_TOKEN: p.kind = FeedbackPrimitive::Kind::Polygon; count = static_cast<size_t>(buffer[i++]); break;
        // A pass-through marker carries one value and makes no primitive.
        case GL_PASS_THROUGH_TOKEN: ++i; continue;
        default: break;   // bitmap and pixel tokens: one vertex
        }
        for (size_t k = 0; k < count; ++k, i += kVertexFloats) p.vertices.push_back(ReadVertex(&buffer[i]));
        primitives.push_back(std::move(p));
    }
    return primitives;
}

}  // namespace testsupport
