// Textures laid on geometry: environment maps, sprites, the tunnel wall,
// the layered ornament, the terrain tiles and the scene-file textures.
#include "tools/pack/draw.h"

#include <cmath>

namespace pack {

namespace {

// Computes textures pixel by pixel and adds them to the member list under fixed names. A generator
// turns the pixel position into fractions of the picture or centred coordinates, builds pattern
// strengths from them and mixes a colour. StarGlow and Circuit also draw lines into a mask and
// paint it over the image. Colour sums may pass 1, as nothing here clamps them. Seeds are
// constants, so changing one, or the order of random draws in Circuit, changes the picture.
double Wrap(double v) { return v - std::floor(v + 0.5); }   // -0.5 .. 0.5

// Environment maps are read with the vertex normal as (s, t) over -1..1, so
// the picture repeats twice each way: everything here has period 1.
Image EnvironmentMap(const Rgb& low, const Rgb& mid, const Rgb& high, uint32_t seed) {
    Image image(256, 256, 3);
    Fill(image, [&](int x, int y) {
        double s = (x + 0.5) / 256.0, t = (y + 0.5) / 256.0;
        double sky = 0.5 + 0.5 * Cos(2 * kPi * t);                     // bright facing the viewer
        double side = 0.5 + 0.5 * Cos(2 * kPi * (s + 0.1 * Sin(2 * kPi * t)));
        double streak = FractalNoise(s * 4, t * 16, 4, 3, seed);
        // The weights add up to 1, so v stays in 0..1 as long as the noise does, which the
        // two-part colour ramp below relies on: 0.25 is halfway from low to mid, 0.75 halfway from
        // mid to high, and both halves meet at mid.
        double v = 0.55 * sky + 0.25 * side + 0.2 * streak;
        Rgb c = v < 0.5 ? MixRgb(low, mid, v * 2) : MixRgb(mid, high, (v - 0.5) * 2);
        // Wrapped distances let a highlight near one edge carry on across the opposite one. At s =
        // 0.98 the plain difference is 0.8, but Wrap gives -0.2, the shorter way round.
        double ds = Wrap(s - 0.18), dt = Wrap(t - 0.16);
        double spot = Exp(-(ds * ds + dt * dt) * 90.0);
        double ds2 = Wrap(s + 0.3), dt2 = Wrap(t - 0.4);
        double spot2 = Exp(-(ds2 * ds2 + dt2 * dt2) * 300.0) * 0.6;
        return Rgb{c.r + spot + spot2, c.g + spot + spot2, c.b + spot + spot2};
    });
    return image;
}

// Additive sprite: a soft core, a ring and optional rays.
Image Sprite(int size, const Rgb& core, const Rgb& ring, double ringRadius, int rays, double hexRing) {
    Image image(size, size, 3);
    Fill(image, [&](int x, int y) {
        double dx = (x + 0.5) / size * 2 - 1, dy = (y + 0.5) / size * 2 - 1;
        double r = std::sqrt(dx * dx + dy * dy);
        double a = Atan2(dy, dx);
        // The edges are given in falling order, so this is 1 inside radius 0.85 and 0 from radius
        // 1 on. The corners lie at about 1.41 and must be black, or the square outline would show
        // when the sprite is added.
        double fade = SmoothStep(1.0, 0.85, r);
        // The clamp matters in the corners, where 1 - r is negative; the ray term needs it even
        // more because its exponent is fractional.
        double c = Pow(std::max(0.0, 1 - r), 3.0);
        double rr = ringRadius > 0 ? Exp(-(r - ringRadius) * (r - ringRadius) * 600) * 0.5 : 0.0;
        // The absolute value makes the cosine peak twice per cycle, so halving the angle factor
        // gives exactly the requested number of rays: 6 rays peak every 60 degrees. The power of
        // 40 narrows them.
        double ray = rays > 0 ? Pow(std::fabs(Cos(a * rays / 2.0)), 40.0) * Pow(std::max(0.0, 1 - r), 1.5) * 0.8 : 0.0;
        double hex = 0;
        if (hexRing > 0) {
            // Folds the angle to its offset from the nearest multiple of 60 degrees, -30 to 30.
            // Scaling r by the cosine keeps rh constant along a straight side: with hexRing 0.45 a
            // side's middle is at r = 0.45 and a corner at 0.45 / 0.866, about 0.52.
            double sector = Cos(Fract(a / (kPi / 3) + 0.5) * (kPi / 3) - kPi / 6);
            double rh = r * sector;                                    // distance to a hexagon's edge
            hex = SmoothStep(hexRing + 0.02, hexRing - 0.02, rh) * 0.18 + Exp(-(rh - hexRing) * (rh - hexRing) * 2000) * 0.3;
        }
        return Rgb{(core.r * (c + ray) + ring.r * (rr + hex)) * fade, (core.g * (c + ray) + ring.g * (rr + hex)) * fade,
                   (core.b * (c + ray) + ring.b * (rr + hex)) * fade};
    });
    return image;
}

Image TunnelWall() {
    // Wraps once around the tube (s) and repeats on every segment (t): all
    // patterns are periodic in both directions.
    Image image(512, 256, 3);
    Fill(image, [](int x, int y) {
        double u = x / 512.0, v = y / 256.0;
        double pu = Fract(u * 8), pv = Fract(v * 2);                   // 8 x 2 panels
        // A panel is 512 / 8 = 64 texels wide and 256 / 2 = 128 high, so these factors turn panel
        // fractions into texels and the bevel is equally wide on all sides. The rivets use the
        // same factors to stay round.
        double edge = std::min(std::min(pu, 1 - pu) * 64, std::min(pv, 1 - pv) * 128);
        double bevel = SmoothStep(0.0, 3.0, edge);
        double grime = FractalNoise(u * 16, v * 8, 16, 4, 91);
        double metal = 0.34 + 0.2 * grime + 0.06 * Sin(2 * kPi * v * 24);
        int column = int(u * 8), row = int(v * 2);
        // Lights columns 0, 3 and 6 in the first row and 2 and 5 in the second. The strip is added
        // after the bevel mix, so it also glows across the dark panel seams.
        bool lit = (column + row) % 3 == 0;
        double strip = lit ? Exp(-(pu - 0.5) * (pu - 0.5) * 400) : 0.0;
        Rgb c{metal * 0.75, metal * 0.9, metal * 1.2};
        c = MixRgb({0.02, 0.02, 0.03}, c, bevel);
        double rivet = 0;
        for (double ry : {0.12, 0.88})
            for (double rx : {0.08, 0.92}) {
                double dx = (pu - rx) * 64, dy = (pv - ry) * 128;
                rivet += Exp(-(dx * dx + dy * dy) * 0.5) * 0.5;
            }
        return Rgb{c.r + strip * 1.2 + rivet, c.g + strip * 0.7 + rivet, c.b + strip * 0.25 + rivet};
    });
    return image;
}

Image Ornament() {
    // "rottext.raw": layers blend by their own colour, so black lets the
    // layers below show and bright parts cover them.
    Image image(256, 256, 3);
    Fill(image, [](int x, int y) {
        double dx = (x + 0.5 - 128) / 128, dy = (y + 0.5 - 128) / 128;
        double r = std::sqrt(dx * dx + dy * dy), a = Atan2(dy, dx);
        double rings = Pow(0.5 + 0.5 * Cos(r * 40), 6.0) * SmoothStep(0.95, 0.85, r);
        // The angle multipliers here and below are whole numbers, which hides the jump of Atan2
        // from pi to -pi. This one gives 12 spokes, the teeth use 36.
        double spokes = Pow(0.5 + 0.5 * Cos(a * 12), 8.0) * SmoothStep(0.2, 0.4, r) * SmoothStep(0.8, 0.6, r);
        double teeth = (r > 0.86 && r < 0.94 && Cos(a * 36) > 0.2) ? 1.0 : 0.0;
        double core = SmoothStep(0.16, 0.12, r);
        // Takes the strongest pattern instead of the sum, so crossings of rings and spokes do not
        // get brighter than either and v stays within 1.
        double v = std::max(std::max(rings, spokes), std::max(teeth, core));
        Rgb c = MixRgb({0.9, 0.3, 1.0}, {0.3, 0.9, 1.0}, 0.5 + 0.5 * Sin(a * 3 + r * 6));
        return Rgb{c.r * v, c.g * v, c.b * v};
    });
    return image;
}

// Terrain tiles: every cell of the landscape shows the whole picture,
// modulated by the colour map, so they stay light.
Image TerrainTile(uint32_t seed, double windows, double lines) {
    Image image(256, 256, 3);
    Fill(image, [&](int x, int y) {
        double u = (x + 0.5) / 256, v = (y + 0.5) / 256;
        double edge = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
        // Zero within 0.02 of the tile's border and 1 from 0.06 inwards. It fades the lit surface
        // out while its complement fades the line colour in, so lines = 0 leaves a black border.
        double street = SmoothStep(0.02, 0.06, edge);
        double grain = FractalNoise(u * 8, v * 8, 8, 4, seed);
        double win = 0;
        if (windows > 0 && edge > 0.12) {
            // Divides the tile into 6 x 6 cells and lights the middle half of each; the edge test
            // above keeps windows at least 0.12 away from the border.
            double wu = Fract(u * 6), wv = Fract(v * 6);
            win = (wu > 0.25 && wu < 0.75 && wv > 0.25 && wv < 0.75) ? windows : 0.0;
        }
        double lit = 0.75 + 0.2 * grain + win;
        double border = lines * (1 - street);
        return Rgb{lit * street + border * 0.5, lit * street + border * 0.9, lit * street + border};
    });
    return image;
}

Image Plasma(uint32_t seed, const Rgb& a, const Rgb& b) {
    Image image(256, 256, 3);
    Fill(image, [&](int x, int y) {
        double u = x / 256.0, v = y / 256.0;
        // The sines run through whole cycles across the picture in u and v, so they meet at
        // opposite edges; the inner sine only bends the first set of stripes.
        double p = Sin(2 * kPi * (u * 2 + 0.3 * Sin(2 * kPi * v))) + Sin(2 * kPi * (v * 3)) +
                   Sin(2 * kPi * (u + v) * 2) + 2 * FractalNoise(u * 4, v * 4, 4, 4, seed);
        // A second sine folds the sum back into 0..1 whatever its size, so no clamp is needed, and
        // a wide swing of p becomes several colour bands.
        double t = 0.5 + 0.5 * Sin(p * 2.2);
        return MixRgb(a, b, t);
    });
    return image;
}

Image StarGlow() {
    // Star-scene objects are drawn additively: black is invisible.
    Image image = Sprite(256, {1.0, 0.9, 0.8}, {0.6, 0.7, 1.0}, 0.55, 8, 0.0);
    Mask grid(256, 256);
    // Runs up to and including 256, so the right and bottom borders get a line just as the left
    // and top ones do.
    for (int i = 0; i <= 256; i += 32) { LineMask(grid, i, 0, i, 256, 1); LineMask(grid, 0, i, 256, i, 1); }
    PaintMask(image, grid, {0.2, 0.25, 0.5}, 0.6, true);
    return image;
}

Image TechFloor() {
    Image image(256, 256, 3);
    Fill(image, [](int x, int y) {
        double u = x / 256.0, v = y / 256.0;
        double fu = Fract(u * 8), fv = Fract(v * 8);
        // Full strength on a cell border, gone at 0.06 of a cell, about 2 of its 32 texels. The
        // maximum keeps crossings as bright as single lines.
        double line = std::max(SmoothStep(0.06, 0.0, std::min(fu, 1 - fu)), SmoothStep(0.06, 0.0, std::min(fv, 1 - fv)));
        double n = FractalNoise(u * 8, v * 8, 8, 4, 131);
        // Eight cells each way is an even count, so the alternation also holds where the picture
        // repeats.
        double checker = ((int(u * 8) + int(v * 8)) % 2) ? 0.12 : 0.2;
        Rgb c{checker + 0.1 * n, checker + 0.12 * n, checker * 1.4 + 0.15 * n};
        return Rgb{c.r + line * 0.2, c.g + line * 0.8, c.b + line * 1.0};
    });
    return image;
}

Image HazardPanel() {
    Image image(256, 256, 3);
    Fill(image, [](int x, int y) {
        double u = x / 256.0, v = y / 256.0;
        double stripe = Fract((u + v) * 8) < 0.5 ? 1.0 : 0.0;
        bool band = v < 0.14 || v > 0.86;
        double n = FractalNoise(u * 4, v * 4, 4, 4, 141);
        // Returning here lets the bands cover the slots: the top slot row spans v 0.1 to 0.233,
        // but shows only from 0.14 on.
        if (band) return stripe > 0 ? Rgb{0.95, 0.7, 0.1} : Rgb{0.08, 0.08, 0.08};
        double panel = 0.3 + 0.25 * n;
        double slot = (Fract(u * 4) > 0.15 && Fract(u * 4) < 0.85 && Fract(v * 3) > 0.3 && Fract(v * 3) < 0.7) ? 0.25 : 0.0;
        return Rgb{panel * 0.8 + slot * 0.2, panel * 0.9 + slot * 0.7, panel + slot};
    });
    return image;
}

Image Circuit() {
    Image image(256, 256, 3);
    Rng rng(151);
    Fill(image, [](int, int) { return Rgb{0.02, 0.05, 0.08}; });
    Mask traces(256, 256);
    for (int i = 0; i < 70; ++i) {
        // Starts on a lattice of 16 texels, offset by 8. Step lengths are multiples of 16 along
        // one axis, so traces stay on the lattice and meet cleanly. A walk may leave the picture,
        // so the mask functions must accept outside coordinates.
        double x = rng.Below(16) * 16 + 8, y = rng.Below(16) * 16 + 8;
        for (int step = 0; step < 5; ++step) {
            int dir = rng.Below(4);
            double len = (1 + rng.Below(4)) * 16;
            double nx = x + (dir == 0 ? len : dir == 1 ? -len : 0), ny = y + (dir == 2 ? len : dir == 3 ? -len : 0);
            LineMask(traces, x, y, nx, ny, 2);
            x = nx; y = ny;
        }
        DiscMask(traces, x, y, 3, 1.0);
    }
    // Blurs a copy before painting, so the halo goes down first and the sharp traces stay on top.
    Mask glow = BlurMask(traces, 3, 3, 2);
    PaintMask(image, glow, {0.1, 0.6, 0.5}, 1.0, true);
    PaintMask(image, traces, {0.5, 1.0, 0.8}, 1.0, false);
    return image;
}

}  // namespace

void AddSurfaceTextures(MemberList& members) {
    // Zero radius, rays and hexagon leave only the soft core, so the ring colour has no effect
    // here.
    AddPicture(members, "flare3.raw", Sprite(32, {1.0, 0.8, 0.6}, {1, 1, 1}, 0.0, 0, 0.0));
    AddPicture(members, "text.raw", EnvironmentMap({0.02, 0.05, 0.12}, {0.2, 0.55, 0.7}, {1.0, 0.85, 0.55}, 161));
    AddPicture(members, "lens4.raw", Sprite(128, {0.9, 0.8, 1.0}, {0.4, 0.8, 1.0}, 0.7, 0, 0.45));
    AddPicture(members, "flare2.raw", Sprite(32, {0.7, 0.85, 1.0}, {1, 1, 1}, 0.0, 0, 0.0));
    AddPicture(members, "rottext.raw", Ornament());
    AddPicture(members, "tunnel.raw", TunnelWall());
    AddPicture(members, "flare.raw", Sprite(128, {1.0, 0.75, 0.4}, {1.0, 0.5, 0.2}, 0.5, 6, 0.0));
    AddPicture(members, "platext.raw", EnvironmentMap({0.1, 0.0, 0.15}, {0.8, 0.25, 0.5}, {1.0, 0.85, 0.5}, 171));
    AddPicture(members, "osztext.raw", EnvironmentMap({0.15, 0.05, 0.02}, {0.9, 0.45, 0.15}, {1.0, 0.95, 0.8}, 181));
    AddPicture(members, "0.ra", TerrainTile(191, 0.25, 0.5));
    AddPicture(members, "1.ra", TerrainTile(192, 0.0, 0.2));
    AddPicture(members, "2.ra", TerrainTile(193, 0.4, 0.0));
    AddPicture(members, "3.ra", TerrainTile(194, 0.1, 0.8));
    AddPicture(members, "bkg.raw", Plasma(195, {0.02, 0.0, 0.1}, {0.3, 0.1, 0.5}));
    // Textures named inside the scene files (256 x 256 RGB, "<name>.raw").
    AddPicture(members, "starglow.raw", StarGlow());
    AddPicture(members, "stplasma.raw", Plasma(201, {0.0, 0.0, 0.0}, {0.5, 0.3, 0.9}));
    AddPicture(members, "d1floor.raw", TechFloor());
    AddPicture(members, "d1panel.raw", HazardPanel());
    AddPicture(members, "d1circ.raw", Circuit());
}

}  // namespace pack
