// The raw-picture texture loaders. Each advances the loading screen once,
// reads the whole picture and creates one mipmapped texture.
#pragma once

#include "core/shared.h"

#include <cstdint>

namespace assets {

void LoadRawTextureRgba(const char* name, TextureId& id, int32_t width, int32_t height);
void LoadRawTextureRgb(const char* name, TextureId& id, int32_t width, int32_t height);
void LoadRawTexture256(const char* name, TextureId& id);
void LoadRawTexture512x384(const char* name, TextureId& id);

}  // namespace assets
