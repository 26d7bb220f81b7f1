#include "display/saved_render_state.h"

#include <GL/gl.h>

#include <array>
#include <vector>

namespace display {

namespace {

// Matrices are not attributes: they are read out and loaded back, so that
// no scene's own matrix pushes can meet a saved entry on a matrix stack.
struct SavedMatrices {
    GLint mode = GL_MODELVIEW;
    std::array<GLfloat, 16> modelview{};
    std::array<GLfloat, 16> projection{};
    std::array<GLfloat, 16> texture{};
};

std::vector<SavedMatrices> MatrixSaves;

void LoadMatrix(GLenum mode, const std::array<GLfloat, 16>& matrix) {
    glMatrixMode(mode);
    glLoadMatrixf(matrix.data());
}

}  // namespace

void SaveRenderState() {
    SavedMatrices saved;
    glGetIntegerv(GL_MATRIX_MODE, &saved.mode);
    glGetFloatv(GL_MODELVIEW_MATRIX, saved.modelview.data());
    glGetFloatv(GL_PROJECTION_MATRIX, saved.projection.data());
    glGetFloatv(GL_TEXTURE_MATRIX, saved.texture.data());
    MatrixSaves.push_back(saved);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
}

void RestoreRenderState() {
    if (MatrixSaves.empty()) return;
    glPopClientAttrib();
    glPopAttrib();
    const SavedMatrices saved = MatrixSaves.back();
    MatrixSaves.pop_back();
    LoadMatrix(GL_MODELVIEW, saved.modelview);
    LoadMatrix(GL_PROJECTION, saved.projection);
    LoadMatrix(GL_TEXTURE, saved.texture);
    glMatrixMode(static_cast<GLenum>(saved.mode));
}

}  // namespace display
