#include "instruments/png_header.h"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace instruments {

namespace {

constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Length, type, the 13 bytes of data, checksum.
constexpr size_t kHeaderChunkSize = 4 + 4 + 13 + 4;
constexpr uint32_t kLargestSide = 0x7FFFFFFFu;
constexpr uint32_t kLargestChunk = 0x7FFFFFFFu;

uint32_t BigEndian32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

// The bit depths each colour type allows (grey, RGB, palette, grey with
// alpha, RGB with alpha); the other types do not exist.
bool DepthFitsColourType(uint8_t depth, uint8_t colourType) {
    switch (colourType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2: case 4: case 6: return depth == 8 || depth == 16;
    default: return false;
    }
}

bool Damaged(std::string& problem, const std::string& what) {
    problem = "damaged PNG picture (" + what + ")";
    return false;
}

}  // namespace

bool ReadPngHeader(const std::vector<uint8_t>& png, PngHeader& header, std::string& problem) {
    if (png.size() < kSignature.size() || !std::equal(kSignature.begin(), kSignature.end(), png.begin())) {
        problem = "not a PNG picture";
        return false;
    }
    if (png.size() < kSignature.size() + kHeaderChunkSize) return Damaged(problem, "it ends within its header");
    const uint8_t* chunk = png.data() + kSignature.size();
    if (BigEndian32(chunk) != 13 || !std::equal(chunk + 4, chunk + 8, "IHDR"))
        return Damaged(problem, "the header chunk does not come first");
    const uint8_t* data = chunk + 8;
    if (BigEndian32(data + 13) != crc32(crc32(0, nullptr, 0), chunk + 4, 4 + 13))
        return Damaged(problem, "the header's checksum does not match");
    const uint32_t width = BigEndian32(data), height = BigEndian32(data + 4);
    if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide)
        return Damaged(problem, std::to_string(width) + "x" + std::to_string(height) + " pixels");
    if (!DepthFitsColourType(data[8], data[9]) || data[10] != 0 || data[11] != 0 || data[12] > 1)
        return Damaged(problem, "an unknown kind of picture");
    // Every chunk up to the end chunk must end within the file: the decoder
    // allocates a chunk's length before it finds the file too short, and a
    // damaged length in a file of 63 bytes may claim 654 MB.
    for (size_t at = kSignature.size() + kHeaderChunkSize; at + 8 <= png.size();) {
        const uint32_t length = BigEndian32(png.data() + at);
        if (length > kLargestChunk || size_t{length} + 12 > png.size() - at)
            return Damaged(problem, "a chunk runs past the end of the file");
        if (std::equal(png.data() + at + 4, png.data() + at + 8, "IEND")) break;
        at += size_t{length} + 12;
    }
    header.width = static_cast<int>(width);
    header.height = static_cast<int>(height);
    return true;
}

}  // namespace instruments
