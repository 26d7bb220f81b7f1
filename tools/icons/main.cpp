// quorvel-icons: the program's icons, made from the pack's own art: the
// "Q" of the logo picture ("logo.raw", 256 x 512 RGB) read out of
// Quorvel.yip and scaled down by area averaging to each size given. The
// picture is drawn stretched to twice its width's height on screen; the
// icon squeezes the letter's 256 x 308 area into a square, a rounder ring.
//
//     quorvel-icons PACK.yip OUT_DIR SIZE...   writes OUT_DIR/SIZExSIZE/apps/quorvel.png
#include <png.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kLogoMember = "logo.raw";
constexpr int kLogoWidth = 256;
constexpr int kLogoHeight = 512;
// The letter's area of the picture.
constexpr int kAreaTop = 52;
constexpr int kAreaWidth = 256;
constexpr int kAreaHeight = 308;

// The member's bytes, or an empty vector with a message.
std::vector<unsigned char> ReadMember(const char* pack, const char* name) {
    int error = 0;
    zip_t* archive = zip_open(pack, ZIP_RDONLY, &error);
    if (!archive) {
        std::fprintf(stderr, "quorvel-icons: %s: cannot open (libzip error %d)\n", pack, error);
        return {};
    }
    std::vector<unsigned char> bytes(static_cast<size_t>(kLogoWidth) * kLogoHeight * 3);
    zip_file_t* member = zip_fopen(archive, name, 0);
    const zip_int64_t got = member ? zip_fread(member, bytes.data(), bytes.size()) : -1;
    if (member) zip_fclose(member);
    zip_close(archive);
    if (got != static_cast<zip_int64_t>(bytes.size())) {
        std::fprintf(stderr, "quorvel-icons: %s: no %zu-byte member %s\n", pack, bytes.size(), name);
        return {};
    }
    return bytes;
}

// The letter's area averaged down to size x size, RGB.
std::vector<unsigned char> Scale(const std::vector<unsigned char>& logo, int size) {
    std::vector<unsigned char> icon(static_cast<size_t>(size) * size * 3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int x0 = x * kAreaWidth / size, x1 = (x + 1) * kAreaWidth / size;
            const int y0 = kAreaTop + y * kAreaHeight / size, y1 = kAreaTop + (y + 1) * kAreaHeight / size;
            for (int c = 0; c < 3; ++c) {
                long sum = 0;
                for (int sy = y0; sy < y1; ++sy)
                    for (int sx = x0; sx < x1; ++sx) sum += logo[(static_cast<size_t>(sy) * kLogoWidth + sx) * 3 + c];
                const long count = static_cast<long>(x1 - x0) * (y1 - y0);
                icon[(static_cast<size_t>(y) * size + x) * 3 + c] = static_cast<unsigned char>((sum + count / 2) / count);
            }
        }
    return icon;
}

bool WritePng(const std::string& path, const std::vector<unsigned char>& rgb, int size) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGB;
    if (png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) return true;
    std::fprintf(stderr, "quorvel-icons: %s: cannot write (%s)\n", path.c_str(), image.message);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: quorvel-icons PACK.yip OUT_DIR SIZE...\n");
        return 2;
    }
    const std::vector<unsigned char> logo = ReadMember(argv[1], kLogoMember);
    if (logo.empty()) return 1;
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 1 || size > kAreaWidth) {
            std::fprintf(stderr, "quorvel-icons: %s: not a size from 1 to %d\n", argv[i], kAreaWidth);
            return 2;
        }
        const std::string side = std::to_string(size);
        const std::filesystem::path directory = std::filesystem::path(argv[2]) / (side + "x" + side) / "apps";
        std::error_code error;
        std::filesystem::create_directories(directory, error);
        if (!WritePng((directory / "quorvel.png").string(), Scale(logo, size), size)) return 1;
    }
    return 0;
}
