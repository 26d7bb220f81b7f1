// Placeholder: replaced by the city data loader.
#include "effects/city_data.h"
namespace effects {
std::array<std::array<float, kCityGridSize>, kCityGridSize> CamMap{};
std::array<std::array<float, kCityGridSize>, kCityGridSize> AutoMap{};
std::array<std::array<std::array<uint8_t, 4>, kCityGridSize>, kCityGridSize> ColorMap{};
std::array<uint8_t, kCityGridSize * kCityGridSize> GridMap{};
std::array<CityStar, kCityStarCount> CityStars{};
CityTextures CityTexture;
int CityGridIndex(int v) { return ((v + 127) % 256 + 256) % 256; }
void LoadCityData() {}
}
