/*
 * Computes one test picture in two forms, as bytes per texel for files and textures and as a
 * continuous colour for expected values, and compares pixels read back with either. Both forms use
 * the same formulas, so a change to one must be made in the other. Texture functions end in a
 * single upload and need a current GL context; the file functions need none.
 */
#include "tests/support/test_picture.h"

#include "tests/support/scratch_dir.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>

namespace testsupport {

namespace {

// Rounds to nearest, so 0.5 gives 128. The fraction must lie in 0..1, or the cast to a byte wraps.
uint8_t Level(double fraction) { return static_cast<uint8_t>(std::lround(255 * fraction)); }

// Keeps the fractional part, also below zero: -0.25 becomes 0.75, and exactly 1.0 becomes 0, the
// opposite edge.
double Wrap(double c) { return c - std::floor(c); }

// The new texture is still bound on return, and deleting it is left to the caller.
TextureId Upload(int width, int height, const std::vector<uint8_t>& rgba) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // GL's default minifying filter expects mipmaps; with only level 0 uploaded, the texture would
    // be incomplete and not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return id;
}

}  // namespace

Colour PictureColour(double u, double v, uint8_t key) {
    u = Wrap(u);
    v = Wrap(v);
    return {u, v, v < kMarkedEdge ? 1.0 : key / 255.0, 0.75 - 0.5 * v};
}

Rgba PictureTexel(int width, int height, int x, int y, uint8_t key) {
    // Sampled at the texel's centre: in a picture 4 wide, column 0 has u = 0.125 and red 32.
    const double u = (x + 0.5) / width, v = (y + 0.5) / height;
    // Integer division: 64 rows mark rows 0 to 7, while a picture under 8 rows high has no marked
    // row.
    const bool marked = y < height / 8;
    return {Level(u), Level(v), marked ? uint8_t{255} : key, Level(0.75 - 0.5 * v)};
}

std::vector<uint8_t> PictureBytes(int width, int height, int bytesPerPixel, uint8_t key) {
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(width) * height * bytesPerPixel);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba texel = PictureTexel(width, height, x, y, key);
            // With 3 bytes a pixel the alpha is dropped; more than 4 would read past the texel.
            bytes.insert(bytes.end(), texel.begin(), texel.begin() + bytesPerPixel);
        }
    }
    return bytes;
}

void WritePicture(const std::string& name, int width, int height, int bytesPerPixel, uint8_t key) {
    WriteFile(name, PictureBytes(width, height, bytesPerPixel, key));
}

void WriteSolidPicture(const std::string& name, int width, int height, int bytesPerPixel, Rgba colour) {
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(width) * height * bytesPerPixel);
    for (int i = 0; i < width * height; ++i) bytes.insert(bytes.end(), colour.begin(), colour.begin() + bytesPerPixel);
    WriteFile(name, bytes);
}

TextureId MakePictureTexture(int width, int height, uint8_t key) {
    return MakeTexture(width, height, [&](int x, int y) { return PictureTexel(width, height, x, y, key); });
}

TextureId MakeSolidTexture(Rgba colour) {
    return MakeTexture(4, 4, [&](int, int) { return colour; });
}

// Calls `texel` row by row from row 0, which GL places at texture coordinate t = 0, so v = 0 is
// the picture's top. The callback is not kept after the return.
TextureId MakeTexture(int width, int height, const std::function<Rgba(int x, int y)>& texel) {
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (uint8_t c : texel(x, y)) bytes.push_back(c);
    return Upload(width, height, bytes);
}

// Compares alpha as well, unlike RgbNear.
bool Near(const Rgba& actual, const Rgba& expected, int tolerance) {
    for (int i = 0; i < 4; ++i)
        if (std::abs(int(actual[i]) - int(expected[i])) > tolerance) return false;
    return true;
}

Rgba ToBytes(const Colour& c) {
    // Clamping comes first because Level cannot take values outside 0..1: 1.2 becomes 255 and -0.1
    // becomes 0.
    auto level = [](double x) { return Level(std::fmin(1.0, std::fmax(0.0, x))); };
    return {level(c.r), level(c.g), level(c.b), level(c.a)};
}

}  // namespace testsupport

namespace testsupport {

testing::AssertionResult RgbNear(const Rgba& actual, const Colour& expected, int tolerance) {
    // The expected colour is rounded to bytes before comparing, so 0.5 with tolerance 3 accepts
    // 125 to 131.
    const Rgba want = ToBytes(expected);
    for (int i = 0; i < 3; ++i) {
        if (std::abs(int(actual[i]) - int(want[i])) > tolerance) {
            // The first channel out of range ends the check, but the message shows all three. The
            // int casts make the bytes print as numbers, not characters.
            return testing::AssertionFailure() << "pixel (" << int(actual[0]) << ", " << int(actual[1]) << ", "
                                               << int(actual[2]) << "), expected (" << int(want[0]) << ", "
                                               << int(want[1]) << ", " << int(want[2]) << ") within " << tolerance;
        }
    }
    return testing::AssertionSuccess();
}

}  // namespace testsupport
