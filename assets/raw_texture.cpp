// Placeholder: replaced by the texture loaders.
#include "assets/raw_texture.h"
namespace assets {
void LoadRawTextureRgba(const char*, TextureId&, int32_t, int32_t) {}
void LoadRawTextureRgb(const char*, TextureId&, int32_t, int32_t) {}
void LoadRawTexture256(const char*, TextureId&) {}
void LoadRawTexture512x384(const char*, TextureId&) {}
}
