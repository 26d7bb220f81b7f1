// Feeds arbitrary bytes to what the benchmark's tools read besides results
// files: the scripted mouse's path and PNG pictures (validation's
// references), header first.
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_entries.h"
#include "instruments/png_header.h"
#include "platform/png_codec.h"
#include "shell/mouse_path.h"

namespace fuzz {
namespace {

// Pictures up to this many pixels are decoded as well, and must be what
// their header says; a header may claim any size, which the reader of
// references compares before decoding.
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
    instruments::PngHeader header;
    std::string problem;
    if (!instruments::ReadPngHeader(png, header, problem)) {
        if (problem.empty()) __builtin_trap();
        return;
    }
    const int width = header.width, height = header.height;
    if (width <= 0 || height <= 0) __builtin_trap();
    if (int64_t{width} * height > kDecodedPixelLimit) return;
    core::RgbImage picture;
    if (!platform::DecodePngBytes(png, picture, problem)) return;
    // What the header said is what was decoded.
    if (picture.width != width || picture.height != height ||
        picture.pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
        __builtin_trap();
}

}  // namespace fuzz
