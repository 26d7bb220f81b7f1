// The one rectangle of every 2-D drawing: two triangles in the corner order
// top-left, bottom-right, top-right, then top-left, bottom-left, bottom-right.
#pragma once

#include <GL/gl.h>

namespace display {

// Texture coordinates: (s0, t0) at the top-left corner, (s1, t1) at the bottom-right.
struct TexRect {
    float s0 = 0.0f, t0 = 0.0f, s1 = 1.0f, t1 = 1.0f;
};

// Sends the six vertices inside an already open glBegin(GL_TRIANGLES).
inline void EmitRect(float left, float top, float right, float bottom, TexRect tex = {}) {
    glTexCoord2f(tex.s0, tex.t0); glVertex2f(left, top);
    glTexCoord2f(tex.s1, tex.t1); glVertex2f(right, bottom);
    glTexCoord2f(tex.s1, tex.t0); glVertex2f(right, top);
    glTexCoord2f(tex.s0, tex.t0); glVertex2f(left, top);
    glTexCoord2f(tex.s0, tex.t1); glVertex2f(left, bottom);
    glTexCoord2f(tex.s1, tex.t1); glVertex2f(right, bottom);
}

// One textured (or untextured: the coordinates are then ignored) rectangle.
inline void DrawRect(float left, float top, float right, float bottom, TexRect tex = {}) {
    glBegin(GL_TRIANGLES);
        EmitRect(left, top, right, bottom, tex);
    glEnd();
}

}  // namespace display
