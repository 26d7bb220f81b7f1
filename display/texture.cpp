// Raw pictures: width x height pixels of 3 (RGB) or 4 (RGBA) bytes, rows in
// file order, no header. The first file row becomes texture row t = 0.
#include "display/texture.h"

#include "archive/archive.h"
#include "display/window.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>

namespace display {

namespace {

constexpr int kPlaceholderSquares = 8;   // squares across the shorter side

void ReportPictureProblem(const char* name, const char* problem) {
    std::fprintf(stderr, "quorvel: assets: %s: %s\n", name, problem);
}

}  // namespace

void MakePlaceholderPicture(int width, int height, int bytesPerPixel,
                            std::vector<uint8_t>& pixels) {
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0) {
        pixels.clear();
        return;
    }
    pixels.assign(size_t(width) * size_t(height) * size_t(bytesPerPixel), 0);
    const int square = std::max(1, std::min(width, height) / kPlaceholderSquares);
    uint8_t* out = pixels.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, out += bytesPerPixel) {
            const bool lit = ((x / square) + (y / square)) % 2 == 0;
            const uint8_t rgba[4] = {uint8_t(lit ? 255 : 0), 0, uint8_t(lit ? 255 : 0), 255};
            std::copy_n(rgba, std::min(bytesPerPixel, 4), out);
        }
    }
}

bool ReadRawPicture(const char* name, int width, int height, int bytesPerPixel,
                    std::vector<uint8_t>& pixels) {
    const int64_t expected = int64_t(std::max(width, 0)) * std::max(height, 0) * bytesPerPixel;
    // GLU reads up to a few bytes past the picture when it rescales one whose
    // sides are not powers of two (512 x 384): one spare zeroed row of capacity
    // keeps that read inside the allocation and on defined bytes.
    pixels.assign(size_t(expected + int64_t(std::max(width, 0)) * bytesPerPixel), 0);
    pixels.resize(size_t(expected));
    archive::ArchiveFile file;
    archive::OpenMember(file, name);
    char problem[128];
    if (!file.IsOpen() && archive::ArchiveError == archive::kErrNotFound) {
        std::snprintf(problem, sizeof problem, "missing");
    } else if (!file.IsOpen() && archive::ArchiveError == archive::kErrBadName) {
        std::snprintf(problem, sizeof problem, "%s", archive::ArchiveErrorText(archive::kErrBadName).c_str());
    } else if (!file.IsOpen()) {
        std::snprintf(problem, sizeof problem, "unreadable: %s",
                      archive::DescribeArchiveError(archive::ArchiveError).c_str());
    } else if (const int32_t size = archive::MemberSize(file); size < expected) {
        std::snprintf(problem, sizeof problem, "%d bytes, expected %lld", int(size),
                      static_cast<long long>(expected));
    } else {
        // Exactly what the picture needs, whatever the member's length.
        pixels.assign(size_t(expected), 0);
        archive::ReadMember(file, pixels.data(), static_cast<int32_t>(expected));
        const int error = archive::ArchiveError;
        archive::CloseMember(file);
        if (error == 0) return true;
        std::snprintf(problem, sizeof problem, "unreadable: %s", archive::DescribeArchiveError(error).c_str());
    }
    if (file.IsOpen()) archive::CloseMember(file);
    ReportPictureProblem(name, problem);
    MakePlaceholderPicture(width, height, bytesPerPixel, pixels);
    return false;
}

void UploadTexture(TextureId& texture, const uint8_t* pixels, int width, int height,
                   int bytesPerPixel, bool uploadLevelZeroFirst) {
    if (!HasContext() || width <= 0 || height <= 0) return;
    const GLenum format = bytesPerPixel == 4 ? GL_RGBA : GL_RGB;

    glGenTextures(1, &texture);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);

    // Rows are packed without padding; say so, so that a width whose RGB row
    // is not a multiple of 4 bytes never reads past the buffer.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (uploadLevelZeroFirst)
        glTexImage2D(GL_TEXTURE_2D, 0, bytesPerPixel, width, height, 0, format,
                     GL_UNSIGNED_BYTE, pixels);
    gluBuild2DMipmaps(GL_TEXTURE_2D, bytesPerPixel, width, height, format, GL_UNSIGNED_BYTE,
                      pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

}  // namespace display
