/*
 * Draws into float images either directly, pixel by pixel, or by gathering shapes and text as
 * coverage in a mask that PaintMask then colours in one pass. Lines, rings and discs are measured
 * from pixel centres, and their coverage fades to 0 across one texel at the edge. Shapes join a
 * mask by maximum, so overlaps don't build up and the order of drawing within a mask doesn't
 * matter. Panels and glowing text make their own scratch masks the size of the image, while the
 * other mask helpers leave the colouring to the caller.
 */
#include "tools/pack/draw.h"

#include <algorithm>
#include <cmath>

namespace pack {

void Fill(Image& image, const std::function<Rgb(int, int)>& shade) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            Rgb c = shade(x, y);
            float* p = image.At(x, y);
            p[0] = float(c.r); p[1] = float(c.g); p[2] = float(c.b);
            if (image.channels == 4) p[3] = 1.0f;
        }
}

// Strength is (1 - d) to the given power, where d is the distance as a fraction of the radius:
// with power 2 it is 0.25 halfway out and reaches 0 at the rim, so no edge shows. radius and
// xScale must be above zero.
void AddGlow(Image& image, double cx, double cy, double radius, const Rgb& colour, double xScale, double power) {
    int x0 = std::max(0, int(cx - radius * xScale) - 1), x1 = std::min(image.width - 1, int(cx + radius * xScale) + 1);
    int y0 = std::max(0, int(cy - radius) - 1), y1 = std::min(image.height - 1, int(cy + radius) + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Dividing by xScale turns texels into screen distance: at xScale 2, 20 texels across
            // count as 10, giving an ellipse in the image that looks round on screen.
            double dx = (x + 0.5 - cx) / xScale, dy = y + 0.5 - cy;
            double d = std::sqrt(dx * dx + dy * dy) / radius;
            if (d >= 1) continue;
            Add(image, x, y, colour, Pow(1 - d, power));
        }
}

void LineMask(Mask& mask, double x0, double y0, double x1, double y1, double width) {
    double hw = width / 2;
    int bx0 = std::max(0, int(std::min(x0, x1) - hw) - 2), bx1 = std::min(mask.width - 1, int(std::max(x0, x1) + hw) + 2);
    int by0 = std::max(0, int(std::min(y0, y1) - hw) - 2), by1 = std::min(mask.height - 1, int(std::max(y0, y1) + hw) + 2);
    double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    for (int y = by0; y <= by1; ++y)
        for (int x = bx0; x <= bx1; ++x) {
            double px = x + 0.5 - x0, py = y + 0.5 - y0;
            // t is the nearest point along the segment, clamped to its ends, which makes the ends
            // round. A line of zero length keeps t at 0 and becomes a dot.
            double t = len2 > 0 ? Clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
            double ex = px - t * dx, ey = py - t * dy;
            // With width 1, a pixel centre on the line gets 1, one half a texel away 0.5, and one
            // a full texel away 0.
            double cover = Clamp(hw + 0.5 - std::sqrt(ex * ex + ey * ey), 0.0, 1.0);
            float& m = mask.At(x, y);
            m = std::max(m, float(cover));
        }
}

void RingMask(Mask& mask, double cx, double cy, double radius, double width, double xScale) {
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            double dx = (x + 0.5 - cx) / xScale, dy = y + 0.5 - cy;
            double d = std::fabs(std::sqrt(dx * dx + dy * dy) - radius);
            // The width straddles the radius: radius 10 and width 2 give full coverage from 9.5 to
            // 10.5, fading to 0 at 8.5 and 11.5.
            double cover = Clamp(width / 2 + 0.5 - d, 0.0, 1.0);
            float& m = mask.At(x, y);
            m = std::max(m, float(cover));
        }
}

void DiscMask(Mask& mask, double cx, double cy, double radius, double xScale) {
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            double dx = (x + 0.5 - cx) / xScale, dy = y + 0.5 - cy;
            double cover = Clamp(radius + 0.5 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
            float& m = mask.At(x, y);
            m = std::max(m, float(cover));
        }
}

// Edges aren't anti-aliased. They widen to whole texels, so x from 2.6 to 5.2 fills columns 2 to 5
// at the full value.
void RectMask(Mask& mask, double x0, double y0, double x1, double y1, double value) {
    for (int y = std::max(0, int(y0)); y < std::min(mask.height, int(std::ceil(y1))); ++y)
        for (int x = std::max(0, int(x0)); x < std::min(mask.width, int(std::ceil(x1))); ++x) {
            float& m = mask.At(x, y);
            m = std::max(m, float(value));
        }
}

void Panel(Image& image, double x0, double y0, double x1, double y1, const Rgb& colour, double alphaTop, double alphaBottom) {
    for (int y = std::max(0, int(y0)); y < std::min(image.height, int(y1)); ++y) {
        // The extra - 1 lets the last row reach alphaBottom: for y0 = 10 and y1 = 20, row 19 gives
        // 9 / 9 = 1. The lower limit of 1.0 prevents division by zero on a one-row panel.
        double a = Mix(alphaTop, alphaBottom, (y - y0) / std::max(1.0, y1 - y0 - 1));
        double scan = (y % 3 == 0) ? 0.85 : 1.0;       // faint scan lines
        for (int x = std::max(0, int(x0)); x < std::min(image.width, int(x1)); ++x) Blend(image, x, y, colour, a * scan);
    }
    // All four sides share one mask, so the corners aren't painted twice at partial opacity.
    Mask border(image.width, image.height);
    LineMask(border, x0, y0, x1, y0, 1);
    LineMask(border, x0, y1, x1, y1, 1);
    LineMask(border, x0, y0, x0, y1, 1);
    LineMask(border, x1, y0, x1, y1, 1);
    PaintMask(image, border, MixRgb(colour, {1, 1, 1}, 0.6), 0.6, false);
}

// Each corner gets two strokes running inward, which relies on x0 < x1 and y0 < y1.
void Brackets(Mask& mask, double x0, double y0, double x1, double y1, double arm, double width) {
    LineMask(mask, x0, y0, x0 + arm, y0, width); LineMask(mask, x0, y0, x0, y0 + arm, width);
    LineMask(mask, x1, y0, x1 - arm, y0, width); LineMask(mask, x1, y0, x1, y0 + arm, width);
    LineMask(mask, x0, y1, x0 + arm, y1, width); LineMask(mask, x0, y1, x0, y1 - arm, width);
    LineMask(mask, x1, y1, x1 - arm, y1, width); LineMask(mask, x1, y1, x1, y1 - arm, width);
}

void GlowText(Image& image, Font font, double size, double xScale, double x, double y, const std::string& text,
              const Rgb& colour, const Rgb& glow, double glowRadius, bool centred, double opacity) {
    Mask mask(image.width, image.height);
    if (centred) DrawTextCentered(mask, font, size, xScale, x, y, text);
    else DrawText(mask, font, size, xScale, x, y, text);
    if (glowRadius > 0) {
        Mask soft = BlurMask(mask, int(glowRadius * xScale + 0.5), int(glowRadius + 0.5), 3);
        // Blurring thins out narrow strokes, so coverage is doubled and capped: 0.3 becomes 0.6
        // and 0.7 becomes 1. The glow is painted before the text so that the letters stay on top.
        for (float& v : soft.a) v = std::min(1.0f, v * 2.0f);
        PaintMask(image, soft, glow, 0.8 * opacity, false);
    }
    PaintMask(image, mask, colour, opacity, false);
}

void SetAlpha(Image& image, double value) {
    // An RGB image has no fourth channel, and index 3 would overwrite the next pixel's red.
    if (image.channels != 4) return;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) image.At(x, y)[3] = float(value);
}

}  // namespace pack
