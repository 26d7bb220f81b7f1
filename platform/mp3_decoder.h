// An MP3 file decoded on demand to 16-bit stereo at a given rate, whatever
// the file's own sample rate and channel count (libmpg123 on Linux, the
// system's MP3 codec through ACM on Windows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

struct Mp3Stream;

// Opens the file and checks that it decodes; nullptr when it cannot be
// used, with *problem (when given) saying why: "missing", "empty", "not a
// regular file", "not an MP3 stream" or "cannot be read (...)".
Mp3Stream* OpenMp3Stream(const char* path, long rate, std::string* problem = nullptr);
// Fills up to `bytes` bytes; returns how many were written (0 at the end).
size_t DecodeMp3(Mp3Stream* stream, uint8_t* out, size_t bytes);
void CloseMp3Stream(Mp3Stream* stream);

}  // namespace platform
