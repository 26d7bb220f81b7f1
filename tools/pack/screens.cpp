// Full-screen and band pictures: the loading screen, the letterbox frame,
// the scene backgrounds, the closing picture and the translucent overlays.
#include "tools/pack/draw.h"

#include <cmath>

namespace pack {

namespace {

const Rgb kCyan{0.35, 0.85, 1.0};
const Rgb kAmber{1.0, 0.72, 0.3};
const Rgb kWhite{1, 1, 1};

// Sprinkles small stars (additive) with a fixed seed.
void Stars(Image& image, uint64_t seed, int count, double brightness) {
    // The fixed seed repeats the same draws on each run. Every star takes three in turn, for x, y
    // and brightness, so adding, dropping or reordering a draw moves all the stars after it.
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        int x = rng.Below(image.width), y = rng.Below(image.height);
        // Cubing pushes most stars towards the dim end: a draw of 0.5 leaves only an eighth of the
        // full brightness.
        double b = brightness * Pow(rng.Uniform(), 3.0);
        Add(image, x, y, {b, b, b * 1.1}, 1.0);
    }
}

// Nebula of two noise layers over a vertical gradient.
Rgb Nebula(double u, double v, const Rgb& top, const Rgb& bottom, const Rgb& cloud, uint32_t seed) {
    double n = FractalNoise(u * 6, v * 6, 6, 5, seed);
    // The shifted u and the different seed keep this coarser layer from tracing the same shapes as
    // the first one.
    double m = FractalNoise(u * 3 + 7, v * 3, 3, 4, seed + 9);
    // Noise below 0.45 adds no cloud at all, which leaves clear gaps of plain gradient. The second
    // layer then varies the strength of the patches that remain. The sum returned below is not
    // clamped here.
    double c = SmoothStep(0.45, 0.85, n) * (0.5 + m);
    Rgb base = MixRgb(top, bottom, v);
    return {base.r + cloud.r * c, base.g + cloud.g * c, base.b + cloud.b * c};
}

// Perspective grid floor between horizon row and the bottom (additive lines).
void GridFloor(Image& image, double horizon, const Rgb& colour, double xScale, double strength) {
    int w = image.width, h = image.height;
    // Starting one row under the horizon keeps y - horizon above zero, which the division for
    // depth relies on.
    for (int y = int(horizon) + 1; y < h; ++y) {
        double depth = (h - horizon) / (y - horizon);            // 1 at the bottom, large near the horizon
        // Rows with depth up to 1.6 get full strength and farther ones fade. With horizon 250 and
        // height 384, row 251 has depth 134 and keeps only about 1% of it, which hides the crowded
        // far lines.
        double fade = Clamp(1.6 / depth, 0.0, 1.0) * strength;
        for (int x = 0; x < w; ++x) {
            // Grid lines fall where gx or gz is a whole number, since the distance from the cell's
            // middle is then 0.5. Column w / 2 therefore carries a line, and at depth 1 the next
            // is 40 * xScale pixels away.
            double gx = (x - w / 2.0) / xScale * depth / 40.0;
            double gz = depth * 4.0;
            double lx = std::fabs(Fract(gx) - 0.5), lz = std::fabs(Fract(gz) - 0.5);
            // The lengthwise line's soft edge widens with depth in cell units while the cells
            // shrink by the same factor, so it stays about 0.05 * 40 = 2 pixels wide at xScale 1.
            // Past depth 10 the lower edge drops below zero and the lines merge into a haze.
            double line = std::max(SmoothStep(0.5 - 0.05 * depth, 0.5, lx + 0.02), SmoothStep(0.46, 0.5, lz));
            Add(image, x, y, colour, line * fade);
        }
    }
}

Image LoadingScreen() {
    Image image(512, 384, 3);
    Fill(image, [](int x, int y) {
        return Nebula(x / 512.0, y / 384.0, {0.02, 0.01, 0.06}, {0.05, 0.03, 0.12}, {0.15, 0.05, 0.25}, 11);
    });
    Stars(image, 12, 500, 0.9);
    GridFloor(image, 250, {0.45, 0.15, 0.75}, 1.0, 0.7);
    AddGlow(image, 340, 160, 150, {0.25, 0.1, 0.35}, 1.0, 2.0);
    GlowText(image, Font::SansBold, 48, 1.0, 340, 175, "QUORVEL", kWhite, {0.7, 0.3, 1.0}, 6, true);
    // The two escapes are the UTF-8 bytes of a middle dot. A space has to follow them, because a
    // hex escape swallows any hex digits that come next, such as those of the year.
    GlowText(image, Font::Sans, 15, 1.0, 340, 203, "ombra!gearloft  \xC2\xB7  2026", {0.8, 0.75, 1.0}, {0.4, 0.2, 0.6}, 2, true);
    GlowText(image, Font::Mono, 12, 1.0, 340, 300, "loading the pack, please stand by", {0.6, 0.6, 0.8}, {0.2, 0.1, 0.3}, 2, true);
    return image;
}

Image LoadBar() {
    // Additive: black stays invisible. The leading (right) end is brightest.
    Image image(512, 64, 3);
    Fill(image, [](int x, int y) {
        double u = x / 511.0, v = (y - 31.5) / 32.0;
        // The core ends at |v| = 1 / 2.2, about 14.5 rows from the middle. The max keeps the base
        // of the fractional power from going negative.
        double core = Pow(std::max(0.0, 1 - std::fabs(v) * 2.2), 1.5);
        double glow = Pow(std::max(0.0, 1 - std::fabs(v)), 3.0) * 0.35;
        double ticks = (x % 16 < 2 && std::fabs(v) < 0.35) ? 0.35 : 0.0;
        double ramp = 0.25 + 0.75 * Pow(u, 2.0);
        Rgb c = MixRgb({0.2, 0.1, 0.6}, {0.5, 0.9, 1.0}, u);
        // The ramp dims the core and ticks towards the left but not the glow, so a faint halo runs
        // along the whole bar. At u = 0.5 the ramp is 0.25 + 0.75 * 0.25, about 0.44.
        double k = (core * ramp + glow + ticks * ramp);
        return Rgb{c.r * k, c.g * k, c.b * k};
    });
    AddGlow(image, 500, 32, 40, {0.8, 0.9, 1.0}, 1.0, 2.0);
    return image;
}

Image FrameOverlay() {
    // Opaque letterbox bars over the top and bottom tenths (rows 0..38 and
    // 345..383); fully transparent in between, where the scenes are drawn.
    Image image(512, 384, 4);
    for (int y = 0; y < 384; ++y) {
        bool bar = y <= 38 || y >= 345;
        for (int x = 0; x < 512; ++x) {
            float* p = image.At(x, y);
            if (!bar) { p[0] = p[1] = p[2] = p[3] = 0; continue; }
            double edge = y <= 38 ? 38 - y : y - 345;                 // distance from the picture band
            // The step's edges are given high to low, so the shade is 0.06 beside the picture and
            // falls to 0.03 from 30 rows away.
            double shade = 0.03 + 0.03 * SmoothStep(30, 0, edge);
            // edge is a whole number here, so the bright line covers edges 0 and 1 (rows 37, 38,
            // 345 and 346) and the faint one only edge 4 (rows 34 and 349).
            double line = edge < 1.5 ? 0.55 : (edge > 3 && edge < 4.5 ? 0.18 : 0.0);
            p[0] = float(shade + line * 0.35);
            p[1] = float(shade + line * 0.55);
            p[2] = float(shade * 1.6 + line * 0.9);
            p[3] = 1.0f;
        }
    }
    GlowText(image, Font::SansBold, 11, 1.0, 12, 22, "QUORVEL", {0.55, 0.6, 0.75}, {0.1, 0.15, 0.3}, 2);
    // Subtracting the text width ends the words at column 500, mirroring the 12 column margin on
    // the left.
    GlowText(image, Font::Mono, 9, 1.0, 500 - TextWidth(Font::Mono, 9, 1.0, "ombra!gearloft"), 22, "ombra!gearloft",
             {0.4, 0.45, 0.6}, {0.1, 0.1, 0.2}, 0);
    GlowText(image, Font::Mono, 9, 1.0, 12, 368, "realtime // opengl 1.1 // 197 s", {0.35, 0.4, 0.55}, {0, 0, 0}, 0);
    return image;
}

Image LensBackground() {
    // Band picture (drawn 1.25 times wider than its texels are tall).
    Image image(512, 384, 3);
    Fill(image, [](int x, int y) {
        Rgb c = Nebula(x / 512.0, y / 384.0, {0.0, 0.03, 0.08}, {0.02, 0.08, 0.14}, {0.0, 0.18, 0.22}, 31);
        // Dividing by 0.64, which is 0.8 squared, makes the halo an ellipse of 208 columns by 260
        // rows in texels. The 1.25 stretch on screen turns it back into a circle.
        double halo = Pow(std::max(0.0, 1 - std::sqrt((x - 256) * (x - 256) / 0.64 + (y - 192) * (y - 192)) / 260), 2.0);
        return Rgb{c.r + 0.05 * halo, c.g + 0.12 * halo, c.b + 0.18 * halo};
    });
    Stars(image, 32, 700, 1.0);
    GridFloor(image, 280, {0.1, 0.5, 0.6}, 0.8, 0.5);
    Mask rings(512, 384);
    RingMask(rings, 256, 192, 150, 1.2, 0.8);
    RingMask(rings, 256, 192, 175, 0.8, 0.8);
    PaintMask(image, rings, {0.2, 0.6, 0.7}, 0.35, true);
    return image;
}

Image PlatformBackground() {
    // A dusk sky with a striped sun over a glowing grid plain.
    Image image(512, 384, 3);
    Fill(image, [](int, int y) {
        double v = y / 230.0;
        // Squaring v keeps the upper sky dark for longer: row 115 is halfway to the horizon but
        // only a quarter of the way to the warm colour.
        Rgb sky = MixRgb({0.08, 0.02, 0.18}, {0.85, 0.3, 0.35}, Clamp(v, 0, 1) * Clamp(v, 0, 1));
        if (y > 230) sky = MixRgb({0.1, 0.02, 0.15}, {0.03, 0.0, 0.06}, (y - 230) / 154.0);
        return sky;
    });
    Stars(image, 42, 250, 0.7);
    // The sun is centred on row 200 with radius 105, so ending at row 230 lets the horizon cut off
    // its lower part.
    for (int y = 90; y < 231; ++y)
        for (int x = 0; x < 512; ++x) {
            double dx = (x - 256) / 0.8, dy = y - 200;
            double d = std::sqrt(dx * dx + dy * dy);
            // Gaps repeat every 12 rows and take a growing share of each period: none at row 170,
            // half by row 210 and three quarters at row 230.
            bool stripe = y > 170 && Fract((y - 170) / 12.0) > 1 - (y - 170) / 80.0;
            // The clamp softens the rim: coverage is full up to d = 104.5 and falls to about a
            // half at 105.
            if (d < 105 && !stripe) Blend(image, x, y, MixRgb({1.0, 0.9, 0.4}, {1.0, 0.3, 0.5}, (y - 95) / 135.0), Clamp(105.5 - d, 0, 1));
        }
    AddGlow(image, 256, 200, 190, {0.35, 0.1, 0.2}, 0.8, 2.0);
    GridFloor(image, 230, {1.0, 0.3, 0.8}, 0.8, 0.9);
    return image;
}

Image ClosingPicture() {
    Image image(512, 384, 3);
    Fill(image, [](int x, int y) {
        return Nebula(x / 512.0, y / 384.0, {0.01, 0.0, 0.03}, {0.06, 0.02, 0.08}, {0.2, 0.07, 0.2}, 51);
    });
    Stars(image, 52, 400, 0.8);
    Mask rings(512, 384);
    // The radii run from 60 to 170 in steps of 22, with widths alternating between 1 and 2. They
    // share one mask, so the tint is laid down in a single pass.
    for (int i = 0; i < 6; ++i) RingMask(rings, 256, 170, 60 + i * 22, 1.0 + (i % 2), 0.8);
    PaintMask(image, rings, {0.5, 0.3, 0.8}, 0.25, true);
    AddGlow(image, 256, 170, 120, {0.3, 0.15, 0.4}, 0.8);
    GlowText(image, Font::SansBold, 64, 0.8, 256, 190, "QUORVEL", kWhite, {0.8, 0.4, 1.0}, 8, true);
    GlowText(image, Font::Serif, 20, 0.8, 256, 240, "thank you for watching", {0.9, 0.85, 1.0}, {0.4, 0.2, 0.5}, 3, true);
    GlowText(image, Font::Mono, 13, 0.8, 256, 330, "ombra!gearloft \xC2\xB7 released at nowhere party 2026", {0.6, 0.55, 0.75}, {0.1, 0, 0.2}, 0, true);
    return image;
}

Image TitleCard() {
    // "nyers6.raw": fades in over the star field; opaque only in a middle band.
    Image image(512, 384, 4);
    for (int y = 0; y < 384; ++y)
        for (int x = 0; x < 512; ++x) {
            double v = std::fabs(y - 192) / 192.0;
            // Alpha peaks at 0.82, so some of the scene shows through even in the middle. It holds
            // that value within 67 rows of row 192 and reaches zero 120 rows away.
            double a = 0.82 * SmoothStep(0.62, 0.35, v);
            Rgb c = Nebula(x / 512.0, y / 384.0, {0.05, 0.02, 0.12}, {0.02, 0.04, 0.1}, {0.25, 0.1, 0.3}, 61);
            float* p = image.At(x, y);
            p[0] = float(c.r); p[1] = float(c.g); p[2] = float(c.b); p[3] = float(a);
        }
    Mask lines(512, 384);
    // Both lines lie 74 rows from the centre row 192, framing the text just outside the band of
    // full alpha. They and the text must follow the loop above, which overwrites all four
    // channels.
    LineMask(lines, 40, 118, 472, 118, 1.0);
    LineMask(lines, 40, 266, 472, 266, 1.0);
    PaintMask(image, lines, {0.7, 0.6, 1.0}, 0.8, false);
    GlowText(image, Font::Mono, 14, 0.8, 256, 145, "ombra!gearloft presents", {0.8, 0.8, 1.0}, {0.3, 0.2, 0.5}, 2, true);
    GlowText(image, Font::SansBold, 78, 0.8, 256, 228, "QUORVEL", kWhite, {0.6, 0.4, 1.0}, 9, true);
    GlowText(image, Font::Sans, 12, 0.8, 256, 254, "a realtime journey in eight scenes", {0.75, 0.75, 0.9}, {0.2, 0.1, 0.3}, 0, true);
    return image;
}

// The translucent HUD overlays. side = which part of the picture carries the
// panel; the rest stays transparent so the scene shows through.
Image HudOverlay(bool panelOnRight, const Rgb& tint, const std::string& title, const std::vector<std::string>& lines,
                 uint32_t seed, double panelTop = 40) {
    constexpr double kX = 1.067;   // drawn on 1.5 x 1.6 of the screen
    Image image(512, 384, 4);
    // Either side gives a panel 108 texels wide, and the text and meters below are placed relative
    // to px0, so they move with it.
    double px0 = panelOnRight ? 392 : 14, px1 = panelOnRight ? 500 : 122;
    Panel(image, px0, panelTop, px1, 344, tint, 0.42, 0.18);
    Mask frame(512, 384);
    Brackets(frame, 8, 8, 504, 376, 22, 1.4);
    PaintMask(image, frame, MixRgb(tint, kWhite, 0.5), 0.7, false);
    // Rulers along the top and bottom edges, with a tick every 16 texels.
    Mask rulers(512, 384);
    LineMask(rulers, 40, 16, 472, 16, 0.8);
    LineMask(rulers, 40, 368, 472, 368, 0.8);
    // The 432 texel span is 27 steps of 16, so the last tick lands exactly on the ruler's end.
    // Every fourth tick is long, and all of them point inwards.
    for (int x = 40; x <= 472; x += 16) {
        double len = (x - 40) % 64 == 0 ? 7 : 3;
        LineMask(rulers, x, 16, x, 16 + len, 0.8);
        LineMask(rulers, x, 368, x, 368 - len, 0.8);
    }
    PaintMask(image, rulers, MixRgb(tint, kWhite, 0.3), 0.35, false);
    // The small label goes on the side opposite the panel.
    double labelX = panelOnRight ? 40 : 390;
    GlowText(image, Font::Mono, 9, kX, labelX, 32, "QV/" + title, MixRgb(tint, kWhite, 0.5), {0, 0, 0}, 0, false, 0.6);
    GlowText(image, Font::SansBold, 15, kX, px0 + 8, panelTop + 22, title, kWhite, tint, 3);
    // Rows are 15 apart and are not checked against the meters. With panelTop at 134, four lines
    // end at 225, clear of the tallest meter's top near 250.
    double y = panelTop + 46;
    for (const std::string& line : lines) {
        GlowText(image, Font::Mono, 10, kX, px0 + 8, y, line, MixRgb(tint, kWhite, 0.6), {0, 0, 0}, 0);
        y += 15;
    }
    // A column of level meters at the panel's foot.
    Rng rng(seed);
    // Nine bars, 7 wide with gaps of 4, end 103 texels into the 108 wide panel. More or wider bars
    // would spill over its edge.
    for (int i = 0; i < 9; ++i) {
        double h = 20 + rng.Uniform() * 60;
        double x0 = px0 + 8 + i * 11;
        for (int yy = int(330 - h); yy < 330; ++yy)
            for (int xx = int(x0); xx < int(x0 + 7); ++xx) Blend(image, xx, yy, MixRgb(tint, kWhite, (330 - yy) / 140.0), 0.55);
    }
    return image;
}

Image AndroidOverlay() {
    // The cross-hair box: s 0.447..1, t 0.066..0.318 of the picture.
    constexpr double kX = 1.067;
    // The android's room is mostly white-blue: dark panels keep the text legible.
    Image image = HudOverlay(true, {0.05, 0.12, 0.3}, "UNIT 08",
                             {"class  android", "shapes 8", "morph  loop", "shell  on"}, 71, 134);
    // This box ends at row 122 and overlaps the side panel's columns, which is why that panel was
    // started at 134 instead of the default 40.
    Panel(image, 229, 25, 508, 122, {0.02, 0.06, 0.15}, 0.3, 0.3);
    Mask grid(512, 384);
    for (int x = 229; x <= 508; x += 20) LineMask(grid, x, 25, x, 122, 0.6);
    for (int y = 25; y <= 122; y += 16) LineMask(grid, 229, y, 508, y, 0.6);
    PaintMask(image, grid, {0.1, 0.3, 0.6}, 0.35, false);
    GlowText(image, Font::Mono, 9, kX, 235, 36, "TRACKING", {0.7, 0.9, 1.0}, {0, 0, 0}, 0);
    return image;
}

}  // namespace

// No builder reads another's pixels and each uses its own fixed seeds, so one picture can be
// changed without altering the rest.
void AddScreenPictures(MemberList& members) {
    AddPicture(members, "load.raw", LoadBar());
    AddPicture(members, "loading.raw", LoadingScreen());
    AddPicture(members, "keret.raw", FrameOverlay());
    AddPicture(members, "nyers6.raw", TitleCard());
    AddPicture(members, "ombra.raw", ClosingPicture());
    AddPicture(members, "screen3.raw", LensBackground());
    // The runs of spaces line up the values, which works because these lines are drawn in the mono
    // face: here each value starts after 11 characters.
    AddPicture(members, "try.raw", HudOverlay(true, {0.3, 0.9, 1.0}, "LENS 06",
                                              {"refraction 1.33", "copies     4", "flares     4", "sparks     on"}, 81));
    AddPicture(members, "try2.raw", HudOverlay(false, {1.0, 0.6, 0.2}, "TUNNEL",
                                               {"length 1950", "rings  40", "flares 15", "speed  1.0"}, 82));
    AddPicture(members, "try3.raw", HudOverlay(false, {0.9, 0.4, 1.0}, "LAYERS",
                                               {"copies 26", "blend  colour", "spin   2.0"}, 83));
    AddPicture(members, "screen4.raw", PlatformBackground());
    AddPicture(members, "try4.raw", HudOverlay(true, {1.0, 0.4, 0.7}, "PLATFORM",
                                               {"faces  6", "grid   26x26", "waves  on", "shell  on"}, 84));
    AddPicture(members, "android.raw", AndroidOverlay());
}

}  // namespace pack
