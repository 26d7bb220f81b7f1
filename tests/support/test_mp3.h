// Small MP3 files made at test time (a quiet tone), for the sound layer and
// for running the program.
#pragma once

#include <string>

namespace testsupport {

// Encodes `seconds` of a 440 Hz tone at the given rate and channel count.
void WriteTestMp3(const std::string& path, double seconds, int rate = 44100, int channels = 2);

}  // namespace testsupport
