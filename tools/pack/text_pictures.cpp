// Pictures that are mostly lettering: the loading text strip, the credits
// column and its frame, the caption bars, the scrolling names band, the fly
// label and the logo. Every name in them belongs to this production.
#include "tools/pack/draw.h"

#include <cmath>

namespace pack {

namespace {

const Rgb kWhite{1, 1, 1};

Image LoadingText() {
    // Additive strip, drawn 0.47 times as wide (relative to its height) as it
    // is stored: the glyphs are stored wide.
    constexpr double kX = 2.14;
    Image image(256, 128, 3);
    // The strip slides down the screen as loading goes on, so its bottom line
    // shows first: the log reads from the bottom up and ends with "ready".
    const char* lines[] = {"QUORVEL  READY", "landscape ... ok", "scenes ...... ok", "meshes ...... ok",
                           "pictures .... ok", "frames ...... ok", "archive ..... ok"};
    double y = 26;    // the top tenth stays empty: it is above the screen until the very end
    for (const char* line : lines) {
        bool title = y < 27;
        GlowText(image, title ? Font::MonoBold : Font::Mono, 11, kX, 4, y, line,
                 title ? Rgb{0.9, 0.8, 1.0} : Rgb{0.45, 0.8, 1.0}, {0.2, 0.2, 0.5}, 2);
        y += 16;
    }
    return image;
}

Image CreditPicture(const std::string& role, const std::vector<std::string>& names, const Rgb& tint) {
    constexpr double kX = 0.711;   // stored 64 wide, shown 1.41 times wider
    Image image(64, 384, 4);
    double y = 150 - 9.0 * names.size();
    GlowText(image, Font::SansBold, 15, kX, 32, y, role, MixRgb(tint, kWhite, 0.3), tint, 3, true);
    Mask rule(64, 384);
    LineMask(rule, 10, y + 7, 54, y + 7, 1.0);
    PaintMask(image, rule, tint, 0.8, false);
    y += 30;
    for (const std::string& name : names) {
        GlowText(image, Font::Sans, 12, kX, 32, y, name, kWhite, {0.2, 0.2, 0.3}, 2, true);
        y += 20;
    }
    return image;
}

Image CreditFrame() {
    // "racs2.raw": a dark glass column with a lattice border; credits fade over it.
    Image image(64, 384, 4);
    for (int y = 0; y < 384; ++y)
        for (int x = 0; x < 64; ++x) {
            float* p = image.At(x, y);
            p[0] = 0.02f; p[1] = 0.03f; p[2] = 0.08f;
            p[3] = float(0.45 + 0.1 * SmoothStep(0, 64, x));
        }
    Mask lattice(64, 384);
    LineMask(lattice, 3, 6, 3, 378, 1);
    LineMask(lattice, 61, 6, 61, 378, 1);
    for (int y = 12; y < 384; y += 24) LineMask(lattice, 3, y, 9, y, 1);
    Brackets(lattice, 3, 6, 61, 378, 12, 1.2);
    PaintMask(image, lattice, {0.5, 0.6, 1.0}, 0.8, false);
    return image;
}

Image CaptionBar() {
    // "gracsv.raw": the bar under the names band; the label sits at the left,
    // the band is added over the rest (x from 0.22 of the width on).
    constexpr double kX = 1.164;
    Image image(512, 32, 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 512; ++x) {
            float* p = image.At(x, y);
            double edge = SmoothStep(512, 420, x);
            p[0] = 0.02f; p[1] = 0.02f; p[2] = 0.06f;
            p[3] = float((0.55 + 0.15 * (y / 31.0)) * edge);
        }
    Mask lines(512, 32);
    LineMask(lines, 0, 1, 480, 1, 1);
    LineMask(lines, 0, 30, 480, 30, 1);
    LineMask(lines, 112, 5, 112, 27, 1);
    PaintMask(image, lines, {0.6, 0.5, 1.0}, 0.7, false);
    GlowText(image, Font::SansBold, 15, kX, 8, 22, "CREDITS", kWhite, {0.6, 0.4, 1.0}, 2);
    return image;
}

Image NamesBand() {
    // "nevek.raw": 2048 wide, scrolled through a window 0.18 of its width.
    constexpr double kX = 1.07;
    Image image(2048, 32, 3);
    const std::string text =
        "tessel  \xC2\xB7  vektor  \xC2\xB7  pixelkin  \xC2\xB7  mirelle  \xC2\xB7  lumen9  \xC2\xB7  "
        "kobold  \xC2\xB7  starla  \xC2\xB7  ombra!gearloft  \xC2\xB7  quorvel  \xC2\xB7  2026  \xC2\xB7  ";
    double width = TextWidth(Font::SansBold, 18, kX, text);
    double x = 380;   // the band starts scrolling from an empty stretch
    Mask mask(2048, 32);
    while (x < 2048) {
        DrawText(mask, Font::SansBold, 18, kX, x, 23, text);
        x += width;
    }
    Mask soft = BlurMask(mask, 2, 2, 2);
    PaintMask(image, soft, {0.3, 0.2, 0.6}, 1.0, true);
    PaintMask(image, mask, {0.95, 0.95, 1.0}, 1.0, false);
    return image;
}

Image TunnelCaption() {
    constexpr double kX = 0.9;
    Image image(256, 64, 4);
    Panel(image, 0, 8, 250, 58, {0.15, 0.08, 0.02}, 0.0, 0.55);
    GlowText(image, Font::SansBold, 30, kX, 12, 40, "A54X", kWhite, {1.0, 0.5, 0.1}, 4);
    GlowText(image, Font::Mono, 11, kX, 100, 31, "tunnel run", {1.0, 0.8, 0.5}, {0, 0, 0}, 0);
    GlowText(image, Font::Mono, 11, kX, 100, 46, "depth 1950", {1.0, 0.7, 0.4}, {0, 0, 0}, 0);
    return image;
}

Image FlyLabel() {
    constexpr double kX = 0.735;
    Image image(256, 128, 4);
    Panel(image, 2, 10, 248, 118, {0.02, 0.05, 0.12}, 0.8, 0.6);
    GlowText(image, Font::SansBold, 40, kX, 14, 58, "FLY MODE", kWhite, {0.3, 0.7, 1.0}, 5);
    GlowText(image, Font::MonoBold, 16, kX, 16, 86, "mouse left/right: roll", {0.85, 0.95, 1.0}, {0, 0, 0}, 0);
    GlowText(image, Font::MonoBold, 16, kX, 16, 106, "mouse down: climb", {0.85, 0.95, 1.0}, {0, 0, 0}, 0);
    return image;
}

Image Logo() {
    // Additive, 256 x 512, shown 1.52 times wider than stored.
    constexpr double kX = 0.656;
    Image image(256, 512, 3);
    const double cx = 128, cy = 200;
    Mask ring(256, 512);
    RingMask(ring, cx, cy, 120, 10, kX);
    RingMask(ring, cx, cy, 96, 2, kX);
    LineMask(ring, cx + 40 * kX, cy + 55, cx + 110 * kX, cy + 150, 12);    // the tail of the Q
    Mask glow = BlurMask(ring, 8, 12, 3);
    PaintMask(image, glow, {0.5, 0.25, 1.0}, 1.0, true);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 256; ++x) {
            double m = ring.At(x, y);
            if (m <= 0) continue;
            double shade = 0.6 + 0.4 * (1 - (y - 80) / 260.0);
            Add(image, x, y, MixRgb({0.6, 0.8, 1.0}, kWhite, shade), m);
        }
    AddGlow(image, cx, cy, 90, {0.25, 0.15, 0.45}, kX);
    GlowText(image, Font::SansBold, 54, kX, cx, 410, "QUORVEL", kWhite, {0.6, 0.4, 1.0}, 6, true);
    GlowText(image, Font::Mono, 20, kX, cx, 450, "ombra!gearloft", {0.7, 0.7, 0.9}, {0.2, 0.1, 0.4}, 2, true);
    return image;
}

}  // namespace

void AddTextPictures(MemberList& members) {
    AddPicture(members, "szoveg.raw", LoadingText());
    AddPicture(members, "logo.raw", Logo());
    AddPicture(members, "a54x.raw", TunnelCaption());
    AddPicture(members, "crw1.raw", CreditPicture("CODE", {"tessel", "vektor"}, {0.3, 0.8, 1.0}));
    AddPicture(members, "crw2.raw", CreditPicture("PIXELS", {"pixelkin", "mirelle", "starla"}, {1.0, 0.5, 0.8}));
    AddPicture(members, "crw3.raw", CreditPicture("SOUND", {"lumen9"}, {0.6, 1.0, 0.5}));
    AddPicture(members, "crw4.raw", CreditPicture("ORGA", {"kobold", "ombra!", "gearloft"}, {1.0, 0.8, 0.3}));
    AddPicture(members, "racs2.raw", CreditFrame());
    AddPicture(members, "gracsv.raw", CaptionBar());
    AddPicture(members, "nevek.raw", NamesBand());
    AddPicture(members, "ifly.raw", FlyLabel());
}

}  // namespace pack
