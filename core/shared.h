// Program-wide state below every module, which the shell resets and the
// scenes read or feed: the benchmark's frame counters, the animated frame
// pictures and the one pseudo-random source.
#pragma once

#include <array>
#include <cstdint>
#include <random>

// An OpenGL texture name as created by the texture loaders.
using TextureId = uint32_t;

namespace core {

// One frame counter per timed scene; each scene's renderer adds 1 as its last step.
struct FrameCounters {
    int32_t star = 0;
    int32_t lens = 0;
    int32_t rotatingText = 0;
    int32_t tunnel = 0;
    int32_t platform = 0;
    int32_t android = 0;
    int32_t city = 0;
};
extern FrameCounters SceneFrameCounters;

// The 392 numbered 32 x 32 frame pictures (0.raw .. 391.raw) and the frame
// number the main loop derives from the clock every frame.
inline constexpr int kAnimFrameCount = 392;
extern std::array<TextureId, kAnimFrameCount> AnimFrameTextures;
extern int32_t AnimFrameIndex;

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
