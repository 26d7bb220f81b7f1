/*
 * Computes a sine in memory, encodes it with LAME in one call and writes the result to a file.
 * Settings must precede lame_init_params, and the flush must precede the close, because the
 * encoder holds back its last samples.
 */
#include "tests/support/test_mp3.h"

#include <lame/lame.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace testsupport {

void WriteTestMp3(const std::string& path, double seconds, int rate, int channels) {
    lame_global_flags* lame = lame_init();
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, channels);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame, 32);
    lame_set_quality(lame, 9);  // fastest
    lame_init_params(lame);

    const int frames = static_cast<int>(seconds * rate);
    std::vector<int16_t> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        left[static_cast<size_t>(i)] = right[static_cast<size_t>(i)] =
            static_cast<int16_t>(3000 * std::sin(2 * M_PI * 440.0 * i / rate));
    // LAME's worst-case size, 1.25 bytes a sample plus 7200: one second at 44100 Hz reserves 62325
    // bytes.
    std::vector<unsigned char> mp3(static_cast<size_t>(1.25 * frames + 7200));
    int bytes = lame_encode_buffer(lame, left.data(), channels == 1 ? nullptr : right.data(), frames, mp3.data(),
                                   static_cast<int>(mp3.size()));
    // The flush appends behind the bytes already written and may use only the room left.
    bytes += lame_encode_flush(lame, mp3.data() + bytes, static_cast<int>(mp3.size()) - bytes);
    lame_close(lame);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(mp3.data()), bytes);
}

}  // namespace testsupport
