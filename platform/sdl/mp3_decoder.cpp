// MP3 decoding with libmpg123, which resamples to the rate asked for and
// duplicates mono into both channels.
#include "platform/mp3_decoder.h"

#include "core/regular_file.h"

#include <mpg123.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

struct Mp3Stream {
    mpg123_handle* handle = nullptr;
    core::RegularFile file;  // the decoder reads through its descriptor
};

namespace {

std::string CannotRead(int error) { return std::string("cannot be read (") + std::strerror(error) + ")"; }

// Opens only a regular file, and without blocking: a named pipe in its place
// would otherwise hold the open until some writer came along.
bool OpenSoundFile(const char* path, core::RegularFile& file, std::string& problem) {
    if (!file.Open(path)) {
        problem = errno == 0 ? "not a regular file" : errno == ENOENT ? "missing" : CannotRead(errno);
        return false;
    }
    char first = 0;
    if (file.Size() == 0) problem = "empty";
    else if (file.ReadAt(&first, 1, 0) < 0) problem = CannotRead(errno);
    if (!problem.empty()) {
        file.Close();
        return false;
    }
    return true;
}

// A decoder reading the file from its start. The handle does not own fd.
mpg123_handle* OpenHandle(int fd, long rate) {
    static const bool libraryReady = mpg123_init() == MPG123_OK;
    if (!libraryReady || lseek(fd, 0, SEEK_SET) != 0) return nullptr;
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle) return nullptr;
    // Always the output format the device and the clock expect: the rate is
    // forced (resampled) and mono is duplicated into both channels.
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_FORCE_STEREO | MPG123_QUIET, 0);
    mpg123_param(handle, MPG123_FORCE_RATE, rate, 0);
    mpg123_format_none(handle);
    mpg123_format(handle, rate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_fd(handle, fd) != MPG123_OK) {
        mpg123_delete(handle);
        return nullptr;
    }
    return handle;
}

// A file is usable when its first bytes of audio decode.
bool Decodes(int fd, long rate, std::string& problem) {
    mpg123_handle* handle = OpenHandle(fd, rate);
    if (!handle) {
        problem = "cannot be read";
        return false;
    }
    unsigned char probe[4096];
    size_t done = 0;
    int result = MPG123_NEW_FORMAT;
    // The first read may only announce the format.
    for (int attempt = 0; attempt < 4 && done == 0 && (result == MPG123_OK || result == MPG123_NEW_FORMAT); ++attempt)
        result = mpg123_read(handle, probe, sizeof probe, &done);
    if (done == 0) problem = "not an MP3 stream";
    mpg123_close(handle);
    mpg123_delete(handle);
    return done > 0;
}

}  // namespace

Mp3Stream* OpenMp3Stream(const char* path, long rate, std::string* problem) {
    std::string why;
    Mp3Stream* stream = nullptr;
    core::RegularFile file;
    if (OpenSoundFile(path, file, why) && Decodes(file.Descriptor(), rate, why)) {
        if (mpg123_handle* handle = OpenHandle(file.Descriptor(), rate)) stream = new Mp3Stream{handle, std::move(file)};
        else why = "cannot be read";
    }
    if (problem) *problem = why;
    return stream;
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

}  // namespace platform
