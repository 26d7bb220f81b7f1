// The landscape data: the camera and surface height fields, the colour map,
// the unused grid map, the point field and the thirteen textures.
#include "effects/city_data.h"

#include "archive/archive.h"
#include "assets/raw_texture.h"
#include "display/loading_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace effects {

std::array<std::array<float, kCityGridSize>, kCityGridSize> CamMap{};
std::array<std::array<float, kCityGridSize>, kCityGridSize> AutoMap{};
std::array<std::array<std::array<uint8_t, 4>, kCityGridSize>, kCityGridSize> ColorMap{};
std::array<uint8_t, kCityGridSize * kCityGridSize> GridMap{};
std::array<CityStar, kCityStarCount> CityStars{};
CityTextures CityTexture;

namespace {

constexpr int32_t kHeightMapBytes = kCityGridSize * kCityGridSize;   // 65536
constexpr int32_t kColorMapBytes = kHeightMapBytes * 4;              // 262144
static_assert(sizeof(ColorMap) == kColorMapBytes);

// Reads up to `capacity` bytes of a map member into `buffer`. A missing or
// short member leaves the rest of the buffer as it was, and says so.
void ReadMap(const char* name, uint8_t* buffer, int32_t capacity) {
    display::AdvanceLoadProgress();
    archive::ArchiveFile file;
    archive::OpenMember(file, name);
    if (!file.IsOpen()) {
        const int code = archive::ArchiveError;
        const std::string problem =
            code == archive::kErrNotFound ? "not found"
            : code == archive::kErrBadName ? archive::ArchiveErrorText(code)
                                           : "unreadable: " + archive::DescribeArchiveError(code);
        std::fprintf(stderr, "quorvel: city: %s: %s\n", name, problem.c_str());
        return;
    }
    const int32_t size = archive::MemberSize(file);
    if (size < capacity) {
        std::fprintf(stderr, "quorvel: city: %s: %d bytes, expected %d\n", name, size, capacity);
    }
    archive::ReadMember(file, buffer, std::clamp(size, 0, capacity));
    archive::CloseMember(file);
}

// Height bytes are tenths of a unit: 0..255 become 0.0..25.5.
void ConvertHeights(const std::vector<uint8_t>& bytes,
                    std::array<std::array<float, kCityGridSize>, kCityGridSize>& grid) {
    for (int y = 0; y < kCityGridSize; ++y) {
        for (int x = 0; x < kCityGridSize; ++x) {
            grid[y][x] = static_cast<float>(bytes[y * kCityGridSize + x] / 10.0);
        }
    }
}

void GenerateStars() {
    for (CityStar& star : CityStars) {
        star.x = static_cast<float>(core::Random(8000) - 4000);
        star.y = static_cast<float>(core::Random(8000) - 4000);
        star.z = static_cast<float>(core::Random(800) - 220);
        star.grey = static_cast<float>(core::Random(1000) / 2000.0 + 0.5);
    }
}

}  // namespace

int CityGridIndex(int v) { return ((v + 127) % kCityGridSize + kCityGridSize) % kCityGridSize; }

void LoadCityMaps() {
    core::ReseedRandomFromClock();
    GenerateStars();

    // The surface heights are read into the same work buffer as the camera
    // heights, so a short "automap.map" keeps cam-map bytes past its end.
    std::vector<uint8_t> work(kHeightMapBytes, 0);
    std::vector<uint8_t> colours(kColorMapBytes, 0);
    ReadMap("cammap.map", work.data(), kHeightMapBytes);
    ConvertHeights(work, CamMap);
    ReadMap("automap.map", work.data(), kHeightMapBytes);
    ReadMap("grid.map", GridMap.data(), kHeightMapBytes);
    ReadMap("colormap.map", colours.data(), kColorMapBytes);
    ConvertHeights(work, AutoMap);
    std::memcpy(ColorMap.data(), colours.data(), sizeof(ColorMap));
}

void LoadCityTextures() {
    CityTextures& tex = CityTexture;
    assets::LoadRawTexture256("0.ra", tex.ground);
    assets::LoadRawTexture256("1.ra", tex.unused[0]);
    assets::LoadRawTexture256("2.ra", tex.unused[1]);
    assets::LoadRawTexture256("3.ra", tex.unused[2]);
    assets::LoadRawTexture256("bkg.raw", tex.unused[3]);
    assets::LoadRawTextureRgba("crw1.raw", tex.credits[0], 64, 384);
    assets::LoadRawTextureRgba("crw2.raw", tex.credits[1], 64, 384);
    assets::LoadRawTextureRgba("crw3.raw", tex.credits[2], 64, 384);
    assets::LoadRawTextureRgba("crw4.raw", tex.credits[3], 64, 384);
    assets::LoadRawTextureRgba("racs2.raw", tex.creditsFrame, 64, 384);
    assets::LoadRawTextureRgba("gracsv.raw", tex.caption, 512, 32);
    assets::LoadRawTextureRgb("nevek.raw", tex.names, 2048, 32);
    assets::LoadRawTextureRgba("ifly.raw", tex.flyLabel, 256, 128);
}

void LoadCityData() {
    LoadCityMaps();
    LoadCityTextures();
}

}  // namespace effects
