// What every floor needs: the texture name type and the one pseudo-random
// source, which the shell seeds and the scenes draw from.
#pragma once

#include <cstdint>
#include <random>

// An OpenGL texture name as created by the texture loaders.
using TextureId = uint32_t;

namespace core {

// The one uniform pseudo-random integer source: 0 <= Random(n) < n (n >= 1).
int32_t Random(int32_t n);
void SeedRandom(uint32_t seed);
// Reseeds from the millisecond tick count, or from a constant when
// FixedRandomSeed is set (deterministic capture runs and tests).
void ReseedRandomFromClock();
extern bool FixedRandomSeed;
inline constexpr uint32_t kFixedSeed = 20261216u;
// The source's whole state, to start a run over or take a frame back.
using RandomState = std::mt19937;
RandomState SaveRandom();
void RestoreRandom(const RandomState& state);

}  // namespace core
