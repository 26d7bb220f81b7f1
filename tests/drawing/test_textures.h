// Small textures made directly in a test: nearest filtering, no mipmaps,
// so every screen pixel shows exactly one texel.
#pragma once

#include "core/shared.h"

#include <array>
#include <cstdint>
#include <functional>

namespace testsupport {

using Rgba = std::array<uint8_t, 4>;

TextureId MakeTexture(int width, int height, const std::function<Rgba(int x, int y)>& texel);
TextureId MakeSolidTexture(Rgba colour);

// Each channel within `tolerance` of the expected value.
bool Near(const Rgba& actual, const Rgba& expected, int tolerance = 2);

}  // namespace testsupport
