// The one picture every test draws with. It shows orientation and extent:
// red grows from the left edge to the right, green from the top row to the
// bottom, the first eighth of the rows (the top edge) is marked blue, and an
// RGBA picture is partly transparent everywhere, more opaque at the top.
// Its corners are blue, magenta, green and yellow (with `key` 0), so a
// mirrored, turned or shifted picture shows. `key` is the blue level below
// the marked edge, to tell several pictures of one scene apart.
#pragma once

#include "core/shared.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

using Rgba = std::array<uint8_t, 4>;

// The texel at column x, row y (row 0 is the first row of the file).
Rgba PictureTexel(int width, int height, int x, int y, uint8_t key = 0);

// The picture's colour at texture coordinate (u, v), each 0..1 with v = 0
// the top row, channels 0..1: what a filtered read away from the marked
// edge's border gives. Coordinates outside 0..1 wrap, as the textures repeat.
struct Colour {
    double r = 0, g = 0, b = 0, a = 1;
};
Colour PictureColour(double u, double v, uint8_t key = 0);
// Where the marked top edge ends, in v.
inline constexpr double kMarkedEdge = 1.0 / 8;

// The bytes of a ".raw" picture, 3 (RGB) or 4 (RGBA) bytes a pixel.
std::vector<uint8_t> PictureBytes(int width, int height, int bytesPerPixel, uint8_t key = 0);
void WritePicture(const std::string& name, int width, int height, int bytesPerPixel, uint8_t key = 0);
// A plain picture, for a layer a test wants black, clear or of one colour.
void WriteSolidPicture(const std::string& name, int width, int height, int bytesPerPixel, Rgba colour);

// Textures made directly in a test: nearest filtering, no mipmaps, so every
// screen pixel shows exactly one texel.
TextureId MakePictureTexture(int width, int height, uint8_t key = 0);
TextureId MakeSolidTexture(Rgba colour);
TextureId MakeTexture(int width, int height, const std::function<Rgba(int x, int y)>& texel);

// Each channel within `tolerance` of the expected value.
bool Near(const Rgba& actual, const Rgba& expected, int tolerance = 2);
// 0..255 channels of a colour, clamped and rounded.
Rgba ToBytes(const Colour& colour);
// Red, green and blue of a read pixel within `tolerance` of a colour.
testing::AssertionResult RgbNear(const Rgba& actual, const Colour& expected, int tolerance = 3);

}  // namespace testsupport
