/*
 * Builds textures from a per-texel callback and compares colours within a tolerance. A GL context
 * must be current before a texture is made.
 */
#include "tests/drawing/test_textures.h"

#include <GL/gl.h>

#include <cstdlib>
#include <vector>

namespace testsupport {

TextureId MakeTexture(int width, int height, const std::function<Rgba(int x, int y)>& texel) {
    std::vector<uint8_t> pixels;
    // Row 0 comes first in memory and lands at v = 0.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (uint8_t c : texel(x, y)) pixels.push_back(c);
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // The default minifying filter needs mipmaps; with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    return id;
}

TextureId MakeSolidTexture(Rgba colour) {
    return MakeTexture(4, 4, [&](int, int) { return colour; });
}

bool Near(const Rgba& actual, const Rgba& expected, int tolerance) {
    for (int i = 0; i < 4; ++i)
        if (std::abs(int(actual[i]) - int(expected[i])) > tolerance) return false;
    return true;
}

}  // namespace testsupport
