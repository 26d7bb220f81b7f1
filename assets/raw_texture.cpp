// The raw-picture loaders: advance the loading screen, read the whole
// picture in one read, create one mipmapped texture.
#include "assets/raw_texture.h"

#include "display/loading_screen.h"
#include "display/texture.h"

#include <vector>

namespace assets {

namespace {

// The four public loaders differ only in the size, bytes per pixel and upload flag they pass here.
void LoadRawTexture(const char* name, TextureId& id, int32_t width, int32_t height,
                    int bytesPerPixel, bool uploadLevelZeroFirst) {
    display::AdvanceLoadProgress();
    std::vector<uint8_t> pixels;
    (void)display::ReadRawPicture(name, width, height, bytesPerPixel, pixels);
    // Runs whatever the read returned; the pixels belong to this call and are freed when it ends.
    display::UploadTexture(id, pixels.data(), width, height, bytesPerPixel, uploadLevelZeroFirst);
}

}  // namespace

void LoadRawTextureRgba(const char* name, TextureId& id, int32_t width, int32_t height) {
    LoadRawTexture(name, id, width, height, 4, true);
}

// The one loader here that passes false for uploadLevelZeroFirst.
void LoadRawTextureRgb(const char* name, TextureId& id, int32_t width, int32_t height) {
    LoadRawTexture(name, id, width, height, 3, false);
}

void LoadRawTexture256(const char* name, TextureId& id) {
    // Three bytes per pixel make 256 * 256 * 3 = 196608 bytes.
    LoadRawTexture(name, id, 256, 256, 3, true);
}

void LoadRawTexture512x384(const char* name, TextureId& id) {
    // Four bytes per pixel here, so 512 * 384 * 4 = 786432 bytes.
    LoadRawTexture(name, id, 512, 384, 4, true);
}

}  // namespace assets
