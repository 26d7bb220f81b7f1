// The header of a PNG file, read before its pixels are: the signature and
// the header chunk give its size, so that a picture of the wrong size is
// refused without the memory its pixels would take.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace instruments {

struct PngHeader {
    int width = 0;
    int height = 0;
};

// Reads the eight-byte signature and the header chunk that must follow it
// (13 bytes under their checksum: width and height of 1 to 2^31 - 1, a bit
// depth the colour type allows, compression, filter and interlace methods),
// and checks that each chunk up to the end chunk ends within the file.
// False with what is wrong: "not a PNG picture" without the signature,
// "damaged PNG picture (...)" after it.
bool ReadPngHeader(const std::vector<uint8_t>& png, PngHeader& header, std::string& problem);

}  // namespace instruments
