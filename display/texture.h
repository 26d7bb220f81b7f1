// Reading raw pictures from the asset archive and uploading them as
// mipmapped textures. Shared by the loading screen and the texture loaders.
#pragma once

#include "core/shared.h"

#include <cstdint>
#include <vector>

namespace display {

// Reads the member `name` as a width x height picture of bytesPerPixel bytes.
// A missing or short member is reported in one line on standard error and
// replaced by a visible checker pattern of the requested size; returns false then.
// `pixels` always ends up holding exactly width * height * bytesPerPixel bytes
// (nothing for a non-positive size).
bool ReadRawPicture(const char* name, int width, int height, int bytesPerPixel,
                    std::vector<uint8_t>& pixels);

// Fills `pixels` with the placeholder: magenta and black squares, opaque.
void MakePlaceholderPicture(int width, int height, int bytesPerPixel,
                            std::vector<uint8_t>& pixels);

// Creates a texture (linear / linear-mipmap-linear filters, repeat wrap) from
// the pixels: optionally level 0 by glTexImage2D first, then the full mipmap
// chain by gluBuild2DMipmaps. Leaves it bound with GL_TEXTURE_2D enabled.
// Without a current GL context it does nothing (texture stays 0).
void UploadTexture(TextureId& texture, const uint8_t* pixels, int width, int height,
                   int bytesPerPixel, bool uploadLevelZeroFirst);

}  // namespace display
