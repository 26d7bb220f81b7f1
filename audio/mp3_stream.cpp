#include "audio/mp3_stream.h"

#include <mpg123.h>

namespace audio {

struct Mp3Stream {
    mpg123_handle* handle = nullptr;
};

namespace {

mpg123_handle* OpenHandle(const char* path, long rate) {
    static const bool libraryReady = mpg123_init() == MPG123_OK;
    if (!libraryReady) return nullptr;
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle) return nullptr;
    // Always the output format the device and the clock expect: the rate is
    // forced (resampled) and mono is duplicated into both channels.
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_FORCE_STEREO | MPG123_QUIET, 0);
    mpg123_param(handle, MPG123_FORCE_RATE, rate, 0);
    mpg123_format_none(handle);
    mpg123_format(handle, rate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(handle, path) != MPG123_OK) {
        mpg123_delete(handle);
        return nullptr;
    }
    return handle;
}

// A file is usable when its first bytes of audio decode.
bool Decodes(const char* path, long rate) {
    mpg123_handle* handle = OpenHandle(path, rate);
    if (!handle) return false;
    unsigned char probe[4096];
    size_t done = 0;
    int result = MPG123_NEW_FORMAT;
    // The first read may only announce the format.
    for (int attempt = 0; attempt < 4 && done == 0 && (result == MPG123_OK || result == MPG123_NEW_FORMAT); ++attempt)
        result = mpg123_read(handle, probe, sizeof probe, &done);
    mpg123_close(handle);
    mpg123_delete(handle);
    return done > 0;
}

}  // namespace

Mp3Stream* OpenMp3Stream(const char* path, long rate) {
    if (!Decodes(path, rate)) return nullptr;
    mpg123_handle* handle = OpenHandle(path, rate);
    if (!handle) return nullptr;
    return new Mp3Stream{handle};
}

size_t DecodeMp3(Mp3Stream* stream, uint8_t* out, size_t bytes) {
    size_t total = 0;
    while (total < bytes) {
        size_t done = 0;
        int result = mpg123_read(stream->handle, out + total, bytes - total, &done);
        total += done;
        if (result == MPG123_NEW_FORMAT) continue;
        if (result != MPG123_OK || done == 0) break;
    }
    return total;
}

void CloseMp3Stream(Mp3Stream* stream) {
    if (!stream) return;
    mpg123_close(stream->handle);
    mpg123_delete(stream->handle);
    delete stream;
}

}  // namespace audio
