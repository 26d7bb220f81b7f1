#include "instruments/back_buffer.h"

#include "display/window.h"
#include "platform/window.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace instruments {

namespace {

// The buffer functions of OpenGL 2.1 (or ARB_pixel_buffer_object), as the
// driver hands them out; all null without them.
struct BufferFunctions {
    PFNGLGENBUFFERSPROC gen = nullptr;
    PFNGLDELETEBUFFERSPROC remove = nullptr;
    PFNGLBINDBUFFERPROC bind = nullptr;
    PFNGLBUFFERDATAPROC data = nullptr;
    PFNGLMAPBUFFERPROC map = nullptr;
    PFNGLUNMAPBUFFERPROC unmap = nullptr;
};
BufferFunctions Gl;

// A driver hands out entry points it cannot serve: the version, or the
// extension, says whether pixel buffer objects are there.
bool HasPixelBuffers() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    if (version && std::sscanf(version, "%d.%d", &major, &minor) == 2 && (major > 2 || (major == 2 && minor >= 1)))
        return true;
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions && std::strstr(extensions, "GL_ARB_pixel_buffer_object") != nullptr;
}

void Probe(BackBufferReads& reads) {
    reads.probed = true;
    if (!HasPixelBuffers()) return;
    Gl.gen = platform::GLProc<PFNGLGENBUFFERSPROC>("glGenBuffers");
    Gl.remove = platform::GLProc<PFNGLDELETEBUFFERSPROC>("glDeleteBuffers");
    Gl.bind = platform::GLProc<PFNGLBINDBUFFERPROC>("glBindBuffer");
    Gl.data = platform::GLProc<PFNGLBUFFERDATAPROC>("glBufferData");
    Gl.map = platform::GLProc<PFNGLMAPBUFFERPROC>("glMapBuffer");
    Gl.unmap = platform::GLProc<PFNGLUNMAPBUFFERPROC>("glUnmapBuffer");
    if (!Gl.gen || !Gl.remove || !Gl.bind || !Gl.data || !Gl.map || !Gl.unmap) return;
    Gl.gen(static_cast<GLsizei>(reads.buffers.size()), reads.buffers.data());
    reads.bufferBytes.fill(0);
    reads.buffered = true;
}

// Reads the rectangle into `pixels` (bottom row first), or with a pixel pack
// buffer bound into it (pixels null: offset 0).
void ReadRows(int x, int y, int width, int height, void* pixels) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels);
}

// Rows bottom first to a picture top row first.
RgbImage Upright(const uint8_t* rows, int width, int height) {
    RgbImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
    const size_t row = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        std::memcpy(&image.pixels[static_cast<size_t>(y) * row], rows + static_cast<size_t>(height - 1 - y) * row, row);
    return image;
}

}  // namespace

RgbImage ReadBackBuffer(int x, int y, int width, int height) {
    std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 3);
    ReadRows(x, y, width, height, rows.data());
    return Upright(rows.data(), width, height);
}

RgbImage ReadPictureArea() {
    const display::PictureRect area = display::PictureArea();
    return ReadBackBuffer(area.x, area.y, area.width, area.height);
}

void StartBackBufferRead(BackBufferReads& reads, int x, int y, int width, int height) {
    if (!reads.probed) Probe(reads);
    const size_t slot = (reads.first + reads.count) % BackBufferReads::kInFlight;
    ++reads.count;
    BackBufferReads::Read& read = reads.reads[slot];
    read.width = width;
    read.height = height;
    const size_t bytes = static_cast<size_t>(width) * height * 3;
    if (!reads.buffered) {
        read.rows.resize(bytes);  // the same size frame after frame: no new storage
        ReadRows(x, y, width, height, read.rows.data());
        return;
    }
    Gl.bind(GL_PIXEL_PACK_BUFFER, reads.buffers[slot]);
    if (reads.bufferBytes[slot] != bytes) {
        Gl.data(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_READ);
        reads.bufferBytes[slot] = bytes;
    }
    ReadRows(x, y, width, height, nullptr);
    Gl.bind(GL_PIXEL_PACK_BUFFER, 0);
    // The rasteriser starts on the frame now, while the next one is drawn.
    glFlush();
}

RgbImage FinishBackBufferRead(BackBufferReads& reads) {
    const size_t slot = reads.first;
    reads.first = (reads.first + 1) % BackBufferReads::kInFlight;
    --reads.count;
    const BackBufferReads::Read& read = reads.reads[slot];
    if (!reads.buffered) return Upright(read.rows.data(), read.width, read.height);
    Gl.bind(GL_PIXEL_PACK_BUFFER, reads.buffers[slot]);
    const auto* rows = static_cast<const uint8_t*>(Gl.map(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY));
    RgbImage image = rows ? Upright(rows, read.width, read.height) : RgbImage{};
    if (rows) Gl.unmap(GL_PIXEL_PACK_BUFFER);
    Gl.bind(GL_PIXEL_PACK_BUFFER, 0);
    return image;
}

void ReleaseBackBufferReads(BackBufferReads& reads) {
    if (reads.buffered) Gl.remove(static_cast<GLsizei>(reads.buffers.size()), reads.buffers.data());
    reads = BackBufferReads{};
}

}  // namespace instruments
