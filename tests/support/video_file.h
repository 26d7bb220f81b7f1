// Video files read back for the tests, with FFmpeg's libraries: every
// frame as 8-bit RGB (converted with the matrix and range the stream is
// tagged with, as a player would), each frame's time, and the sound as
// 16-bit stereo samples; and an MP3 decoded on its own, with libmpg123.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct DecodedVideo {
    std::string error;  // empty when the file was read
    std::string videoCodec;
    int width = 0;
    int height = 0;
    std::string matrix;  // "bt709", "smpte170m", "gbr", ... (FFmpeg's names)
    std::string range;   // "tv" or "pc"
    std::vector<double> frameSeconds;  // each frame's presentation time
    std::vector<std::string> frames;   // RGB, top row first; empty for a frame not asked for
    double frameDurationSeconds = 0;   // one frame, from the stream's rate
    std::string audioCodec;
    int sampleRate = 0;
    int64_t firstSample = 0;        // the first decoded sample's time, in samples
    std::vector<int16_t> samples;   // stereo, interleaved
};

// `wanted`: the frame numbers whose pictures are kept (none given: all).
DecodedVideo DecodeVideoFile(const std::string& path, const std::vector<int64_t>& wanted = {});

// The MP3's samples as 16-bit stereo at its own rate; empty when it cannot be read.
std::vector<int16_t> DecodeMp3File(const std::string& path, int& rate);

}  // namespace testsupport
