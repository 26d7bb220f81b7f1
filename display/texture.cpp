// Placeholder: replaced by the texture reader and uploader.
#include "display/texture.h"
#include <cstddef>
namespace display {
bool ReadRawPicture(const char*, int w, int h, int bpp, std::vector<uint8_t>& p) { p.assign(std::size_t(w) * h * bpp, 0); return false; }
void UploadTexture(TextureId&, const uint8_t*, int, int, int, bool) {}
}
