// The 392 frame pictures "0.raw" .. "391.raw": one looping 32 x 32
// animation of a twisting tunnel, shown as thumbnails by five scenes.
#include "tools/pack/common.h"

#include <cmath>

namespace pack {

namespace {

constexpr int kFrameCount = 392;
constexpr int kSize = 32;

// Hue on the colour wheel (0..1) to a saturated colour.
Rgb Hue(double h) {
    return {0.5 + 0.5 * Cos(2 * kPi * h), 0.5 + 0.5 * Cos(2 * kPi * (h - 1.0 / 3)),
            0.5 + 0.5 * Cos(2 * kPi * (h - 2.0 / 3))};
}

Image TunnelFrame(int index) {
    // Every motion runs a whole number of cycles over the 392 frames, so the
    // last frame leads smoothly back into the first. The demo shows about two
    // frames a second, so the motion from frame to frame is kept small.
    double p = double(index) / kFrameCount;
    Image image(kSize, kSize, 3);
    double cx = 15.5 + 5.0 * Sin(2 * kPi * p * 2), cy = 15.5 + 4.0 * Cos(2 * kPi * p);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            double dx = x - cx, dy = y - cy;
            double r = std::sqrt(dx * dx + dy * dy) + 0.5;
            double angle = Atan2(dy, dx) / (2 * kPi);
            double depth = 24.0 / r + p * 8;                   // flies 8 texture lengths per loop
            double around = angle + p * 2 + 0.15 * Sin(2 * kPi * (depth * 0.5 + p * 4));
            double bands = 0.5 + 0.5 * Sin(2 * kPi * depth * 2);
            double ribs = 0.5 + 0.5 * Sin(2 * kPi * around * 6);
            double cells = bands * ribs;
            double light = Clamp(r / 15.0, 0.0, 1.2);           // dark far end, bright rim
            Rgb base = MixRgb(Hue(p + 1.2 / r), {1.0, 1.0, 1.0}, Pow(cells, 4.0) * 0.6);
            double v = (0.18 + 0.82 * cells) * light;
            float* px = image.At(x, y);
            px[0] = float(base.r * v);
            px[1] = float(base.g * v);
            px[2] = float(base.b * v);
        }
    return image;
}

}  // namespace

void AddFramePictures(MemberList& members) {
    for (int i = 0; i < kFrameCount; ++i) AddPicture(members, std::to_string(i) + ".raw", TunnelFrame(i));
}

}  // namespace pack
