// The landscape maps, 256 x 256 cells that repeat endlessly: the drawn
// surface ("automap.map"), the camera's ground ("cammap.map", smoother and
// never below the surface), the vertex colours ("colormap.map") and the
// block grid ("grid.map"). Heights are bytes, 10 per world unit.
#include "tools/pack/common.h"

#include <algorithm>
#include <cmath>

namespace pack {

namespace {

constexpr int kSize = 256;

int Wrap(int v) { return (v % kSize + kSize) % kSize; }

struct Terrain {
    std::vector<double> height;   // world units
    std::vector<int> block;       // 0 = open land, else a city block id
};

Terrain MakeTerrain() {
    Terrain t{std::vector<double>(kSize * kSize), std::vector<int>(kSize * kSize, 0)};
    Rng rng(211);
    std::vector<double> blockHeight(64 * 64);
    for (double& h : blockHeight) h = 0.4 + rng.Uniform() * rng.Uniform() * 2.2;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            double hills = FractalNoise(x / 42.667, y / 42.667, 6, 5, 221);
            double ridge = 1.0 - std::fabs(2 * FractalNoise(x / 64.0, y / 64.0, 4, 3, 231) - 1);
            double h = Pow(Clamp((hills - 0.35) / 0.5, 0, 1), 1.6) * 5.5 + Pow(ridge, 8.0) * 1.5;
            // Cities fill the low ground: 4 x 4 vertex blocks, one-vertex streets.
            bool low = hills < 0.47;
            bool street = x % 4 == 0 || y % 4 == 0;
            int id = (y / 4) * 64 + (x / 4);
            if (low && !street) {
                h += blockHeight[id];
                t.block[y * kSize + x] = id + 1;
            }
            t.height[y * kSize + x] = h;
        }
    return t;
}

std::vector<uint8_t> HeightBytes(const std::vector<double>& height, bool roundUp) {
    std::vector<uint8_t> out(kSize * kSize);
    for (size_t i = 0; i < out.size(); ++i) {
        double v = height[i] * 10.0;
        out[i] = uint8_t(Clamp(roundUp ? std::ceil(v - 1e-9) : std::floor(v + 0.5), 0, 255));
    }
    return out;
}

// Camera ground: the largest surface byte within 4 cells, then two box blurs
// of radius 2 (whose reach stays inside those 4 cells, so the result never
// drops below the surface), and finally the maximum with the surface itself.
std::vector<uint8_t> CameraGround(const std::vector<uint8_t>& surface) {
    std::vector<double> a(kSize * kSize), b(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            int m = 0;
            for (int dy = -4; dy <= 4; ++dy)
                for (int dx = -4; dx <= 4; ++dx) m = std::max(m, int(surface[Wrap(y + dy) * kSize + Wrap(x + dx)]));
            a[y * kSize + x] = m;
        }
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                double s = 0;
                for (int d = -2; d <= 2; ++d) s += a[y * kSize + Wrap(x + d)];
                b[y * kSize + x] = s / 5;
            }
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                double s = 0;
                for (int d = -2; d <= 2; ++d) s += b[Wrap(y + d) * kSize + x];
                a[y * kSize + x] = s / 5;
            }
    }
    std::vector<uint8_t> out(kSize * kSize);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = uint8_t(std::max(Clamp(std::ceil(a[i] - 1e-9), 0, 255), double(surface[i])));
    return out;
}

std::vector<uint8_t> Colours(const Terrain& t) {
    // Bright, saturated colours: the scene multiplies them by up to 1.5 near
    // the camera and fades them to black at 32 cells.
    std::vector<uint8_t> out(kSize * kSize * 4);
    Rng rng(241);
    std::vector<Rgb> neon(64 * 64 + 1);
    const Rgb palette[4] = {{0.3, 0.8, 1.0}, {1.0, 0.35, 0.75}, {0.6, 0.45, 1.0}, {1.0, 0.75, 0.3}};
    for (Rgb& c : neon) c = MixRgb(palette[rng.Below(4)], {1, 1, 1}, rng.Uniform() * 0.3);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            int i = y * kSize + x;
            double h = t.height[i];
            double n = FractalNoise(x / 16.0, y / 16.0, 16, 3, 251);
            Rgb c;
            if (t.block[i]) c = MixRgb(neon[t.block[i]], {1, 1, 1}, 0.15 * n);
            else if (h < 1.0) c = MixRgb({0.2, 0.35, 0.9}, {0.25, 0.7, 0.95}, n);        // low flats
            else if (h < 3.5) c = MixRgb({0.2, 0.85, 0.6}, {0.7, 0.95, 0.35}, h / 3.5 * 0.7 + 0.3 * n);
            else if (h < 5.5) c = MixRgb({0.85, 0.6, 1.0}, {1.0, 0.6, 0.7}, (h - 3.5) / 2.0);
            else c = MixRgb({1.0, 0.85, 0.95}, {1, 1, 1}, Clamp((h - 5.5) / 2.0, 0, 1));
            out[i * 4 + 0] = uint8_t(std::floor(Clamp(c.r, 0, 1) * 255 + 0.5));
            out[i * 4 + 1] = uint8_t(std::floor(Clamp(c.g, 0, 1) * 255 + 0.5));
            out[i * 4 + 2] = uint8_t(std::floor(Clamp(c.b, 0, 1) * 255 + 0.5));
            out[i * 4 + 3] = 255;
        }
    return out;
}

}  // namespace

void AddMaps(MemberList& members) {
    Terrain terrain = MakeTerrain();
    std::vector<uint8_t> surface = HeightBytes(terrain.height, false);
    std::vector<uint8_t> grid(kSize * kSize);
    for (size_t i = 0; i < grid.size(); ++i) grid[i] = uint8_t(terrain.block[i] ? 1 + terrain.block[i] % 255 : 0);
    // Picture sizes are given so the contact sheet shows the maps too (the
    // colour map's fourth byte is 255, so it shows opaque).
    members.push_back({"cammap.map", CameraGround(surface), kSize, kSize, 1});
    members.push_back({"automap.map", surface, kSize, kSize, 1});
    members.push_back({"grid.map", grid, kSize, kSize, 1});
    members.push_back({"colormap.map", Colours(terrain), kSize, kSize, 4});
}

}  // namespace pack
