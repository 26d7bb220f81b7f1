// Feeds arbitrary bytes to what the benchmark's tools read besides results
// files: the scripted mouse's path and PNG pictures (validation's
// references), header first.
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_entries.h"
#include "platform/png_codec.h"
#include "shell/mouse_path.h"

namespace fuzz {
namespace {

// Pictures up to this many pixels are decoded as well; a header may claim
// any size, which only the caller's own check keeps from being decoded.
constexpr int64_t kDecodedPixelLimit = 1 << 16;

}  // namespace

void FeedMousePath(const uint8_t* data, size_t size) {
    std::vector<std::pair<uint32_t, uint32_t>> path;
    const bool read = shell::ParseMousePath(std::string_view(reinterpret_cast<const char*>(data), size), path);
    if (read == path.empty()) __builtin_trap();
    for (const auto& [x, y] : path)
        if (x > shell::kMaxMouseCoordinate || y > shell::kMaxMouseCoordinate) __builtin_trap();
}

void FeedPngHeader(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> png(data, data + size);
    int width = 0, height = 0;
    std::string error;
    if (!platform::ReadPngSize(png, width, height, error)) return;
    if (width <= 0 || height <= 0) __builtin_trap();
    if (int64_t{width} * height > kDecodedPixelLimit) return;
    core::RgbImage picture;
    if (!platform::DecodePngBytes(png, picture, error)) return;
    // What the header said is what was decoded.
    if (picture.width != width || picture.height != height ||
        picture.pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
        __builtin_trap();
}

}  // namespace fuzz
