// The endless landscape shared by the city scene and fly mode: four
// 256 x 256 maps, thirteen textures and a field of grey points.
#pragma once

#include "core/shared.h"

#include <array>
#include <cstdint>

namespace effects {

inline constexpr int kCityGridSize = 256;
inline constexpr int kCityStarCount = 6001;  // records 1..6000 are drawn

struct CityStar {
    float x = 0, y = 0, z = 0, grey = 0;
};

// Grids indexed [y][x].
extern std::array<std::array<float, kCityGridSize>, kCityGridSize> CamMap;
extern std::array<std::array<float, kCityGridSize>, kCityGridSize> AutoMap;
extern std::array<std::array<std::array<uint8_t, 4>, kCityGridSize>, kCityGridSize> ColorMap;
extern std::array<uint8_t, kCityGridSize * kCityGridSize> GridMap;
extern std::array<CityStar, kCityStarCount> CityStars;

struct CityTextures {
    TextureId ground = 0;                       // "0.ra"
    TextureId unused[4] = {};                   // "1.ra".."3.ra", "bkg.raw"
    TextureId credits[4] = {};                  // "crw1.raw".."crw4.raw"
    TextureId creditsFrame = 0;                 // "racs2.raw"
    TextureId caption = 0;                      // "gracsv.raw"
    TextureId names = 0;                        // "nevek.raw"
    TextureId flyLabel = 0;                     // "ifly.raw"
};
extern CityTextures CityTexture;

// World coordinate -> grid index, (v + 127) mod 256 in 0..255.
int CityGridIndex(int v);

// The grey points and the four maps, then the thirteen textures; the two
// halves are apart for tools that want the maps alone.
void LoadCityMaps();
void LoadCityTextures();
void LoadCityData();

}  // namespace effects
