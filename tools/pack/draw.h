// Small drawing helpers shared by the picture files: shapes as coverage
// masks, glows, gradients and HUD panels. Coordinates are texel units;
// xScale says how much wider a texel is drawn than it is tall on screen
// (shapes are drawn in screen proportions).
#pragma once

#include "tools/pack/common.h"

#include <functional>
#include <string>

namespace pack {

// Calls shade(x, y) for every pixel and stores the colour (alpha 1 for RGBA).
void Fill(Image& image, const std::function<Rgb(int x, int y)>& shade);
// Adds a soft radial glow (additive), radius in screen-proportioned texels.
void AddGlow(Image& image, double cx, double cy, double radius, const Rgb& colour, double xScale, double power = 2.0);
// Anti-aliased line of the given width into a mask.
void LineMask(Mask& mask, double x0, double y0, double x1, double y1, double width);
// Anti-aliased ring (circle outline) and disc.
void RingMask(Mask& mask, double cx, double cy, double radius, double width, double xScale);
void DiscMask(Mask& mask, double cx, double cy, double radius, double xScale);
void RectMask(Mask& mask, double x0, double y0, double x1, double y1, double value);
// Translucent panel with a vertical gradient of opacity and a thin border.
void Panel(Image& image, double x0, double y0, double x1, double y1, const Rgb& colour, double alphaTop, double alphaBottom);
// Corner brackets of a HUD frame.
void Brackets(Mask& mask, double x0, double y0, double x1, double y1, double arm, double width);
// Text with a soft glow under it, painted onto the image.
void GlowText(Image& image, Font font, double size, double xScale, double x, double y, const std::string& text,
              const Rgb& colour, const Rgb& glow, double glowRadius, bool centred = false, double opacity = 1.0);
// Fills every pixel's alpha with value (RGBA only).
void SetAlpha(Image& image, double value);

}  // namespace pack
