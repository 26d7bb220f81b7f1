// Float images and masks: quantising, blending and blurring.
#include "tools/pack/common.h"

#include <cmath>
#include <cstring>

namespace pack {

Rgb MixRgb(const Rgb& a, const Rgb& b, double t) {
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t)};
}

std::vector<uint8_t> ToBytes(const Image& image) {
    std::vector<uint8_t> out(image.px.size());
    for (size_t i = 0; i < image.px.size(); ++i) {
        double v = Clamp(image.px[i], 0.0, 1.0);
        // Clamping first keeps the cast within 0..255, and adding 0.5 before the floor rounds to
        // nearest: 0.5 becomes 127.5, then 128, while 1.0 gives 255.
        out[i] = uint8_t(std::floor(v * 255.0 + 0.5));
    }
    return out;
}

void Blend(Image& image, int x, int y, const Rgb& c, double a) {
    // Pixels outside the image are dropped here, so shapes may run past its edges.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height || a <= 0) return;
    a = Clamp(a, 0.0, 1.0);
    float* p = image.At(x, y);
    if (image.channels == 3) {
        p[0] = float(Mix(p[0], c.r, a));
        p[1] = float(Mix(p[1], c.g, a));
        p[2] = float(Mix(p[2], c.b, a));
        return;
    }
    // Straight (not premultiplied) alpha, as the demo blends with SRC_ALPHA.
    double below = p[3] * (1.0 - a);
    double out = a + below;
    if (out <= 0) return;
    p[0] = float((c.r * a + p[0] * below) / out);
    p[1] = float((c.g * a + p[1] * below) / out);
    p[2] = float((c.b * a + p[2] * below) / out);
    p[3] = float(out);
}

void Add(Image& image, int x, int y, const Rgb& c, double a) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height || a <= 0) return;
    float* p = image.At(x, y);
    p[0] = float(p[0] + c.r * a);
    p[1] = float(p[1] + c.g * a);
    p[2] = float(p[2] + c.b * a);
    // Alpha rises with the brightest channel, so light shows up on a transparent pixel while black
    // adds nothing.
    if (image.channels == 4) p[3] = float(Clamp(p[3] + a * std::fmax(c.r, std::fmax(c.g, c.b)), 0.0, 1.0));
}

namespace {

// One horizontal or vertical box-blur pass with clamped edges.
void BoxPass(const std::vector<float>& src, std::vector<float>& dst, int w, int h, int r, bool horizontal) {
    int len = horizontal ? w : h;
    int lines = horizontal ? h : w;
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) {
            i = i < 0 ? 0 : (i >= len ? len - 1 : i);
            return horizontal ? src[size_t(l) * w + i] : src[size_t(i) * w + l];
        };
        // A running sum over 2r + 1 samples makes the cost per pixel independent of the radius.
        // For samples 3, 6, 9 and r = 1 the sums are 12, 18, 24, giving 4, 6, 8. src and dst must
        // be different buffers, because samples behind the current one are read again when they
        // leave the window.
        double sum = 0;
        for (int i = -r; i <= r; ++i) sum += at(i);
        for (int i = 0; i < len; ++i) {
            float v = float(sum / (2 * r + 1));
            if (horizontal) dst[size_t(l) * w + i] = v; else dst[size_t(i) * w + l] = v;
            sum += at(i + r + 1) - at(i - r);
        }
    }
}

}  // namespace

Mask BlurMask(const Mask& mask, int rx, int ry, int passes) {
    Mask out = mask;
    std::vector<float> tmp(out.a.size());
    for (int p = 0; p < passes; ++p) {
        // The swap makes the result the next pass's source and the old data its scratch space. A
        // radius of 0 leaves that axis unblurred.
        if (rx > 0) { BoxPass(out.a, tmp, out.width, out.height, rx, true); out.a.swap(tmp); }
        if (ry > 0) { BoxPass(out.a, tmp, out.width, out.height, ry, false); out.a.swap(tmp); }
    }
    return out;
}

void PaintMask(Image& image, const Mask& mask, const Rgb& colour, double opacity, bool additive) {
    for (int y = 0; y < mask.height && y < image.height; ++y)
        for (int x = 0; x < mask.width && x < image.width; ++x) {
            double a = mask.At(x, y) * opacity;
            if (a <= 0) continue;
            if (additive) Add(image, x, y, colour, a); else Blend(image, x, y, colour, a);
        }
}

void AddPicture(MemberList& members, const std::string& name, const Image& image) {
    members.push_back({name, ToBytes(image), image.width, image.height, image.channels});
}

void PutI32(std::vector<uint8_t>& out, int32_t v) {
    uint32_t u = uint32_t(v);
    // Low byte first, whatever the host's byte order: 258 is written as 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(u >> (8 * i)));
}
void PutF32(std::vector<uint8_t>& out, float v) {
    uint32_t u;
    // Copies the bit pattern rather than converting the value, so 1.0f is stored as 0x3F800000.
    std::memcpy(&u, &v, 4);
    PutI32(out, int32_t(u));
}
void PutU8(std::vector<uint8_t>& out, uint8_t v) { out.push_back(v); }

}  // namespace pack
