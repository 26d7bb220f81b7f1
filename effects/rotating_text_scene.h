// Twenty-six rotating, scaled copies of one texture mixed by their own
// colour, fading in with a level, under a translucent picture and the frame
// column.
#pragma once

namespace effects {

void LoadRotatingTextScene();
void DrawRotatingTextScene(float t, float level);

namespace detail {
inline constexpr int kFirstTextLayer = 15;
inline constexpr int kLastTextLayer = 40;
// Sets the matrices of layer i (15..40) at time t and draws its square with
// the current texture, colour and blending.
void DrawTextLayer(int layer, float t);
}  // namespace detail

}  // namespace effects
