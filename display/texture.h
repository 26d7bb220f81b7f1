// Reading raw pictures from the asset archive and uploading them as
// mipmapped textures. Shared by the loading screen and the texture loaders.
#pragma once

#include "shell/shared.h"

#include <cstdint>
#include <vector>

namespace display {

// Reads the member `name` as a width x height picture of bytesPerPixel bytes.
// A missing or short member is reported in one line on standard error and
// replaced by a visible checker pattern of the requested size; returns false then.
// `pixels` always ends up holding exactly width * height * bytesPerPixel bytes.
bool ReadRawPicture(const char* name, int width, int height, int bytesPerPixel,
                    std::vector<uint8_t>& pixels);

// Creates a texture (linear / linear-mipmap-linear filters, repeat wrap) from
// the pixels: optionally level 0 by glTexImage2D first, then the full mipmap
// chain by gluBuild2DMipmaps. Leaves it bound with GL_TEXTURE_2D enabled.
void UploadTexture(TextureId& texture, const uint8_t* pixels, int width, int height,
                   int bytesPerPixel, bool uploadLevelZeroFirst);

}  // namespace display
