#include "core/shared.h"

#include <chrono>
#include <random>

namespace core {

bool FixedRandomSeed = false;

namespace {
RandomState Generator(kFixedSeed);
}

int32_t Random(int32_t n) {
    if (n <= 1) return 0;
    // Multiply-shift maps the 32-bit draw onto 0..n-1 without a division.
    return static_cast<int32_t>((static_cast<uint64_t>(Generator()) * static_cast<uint64_t>(n)) >> 32);
}

void SeedRandom(uint32_t seed) { Generator.seed(seed); }

RandomState SaveRandom() { return Generator; }

void RestoreRandom(const RandomState& state) { Generator = state; }

// The system's millisecond tick count, as 32 bits.
uint32_t TickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void ReseedRandomFromClock() { SeedRandom(FixedRandomSeed ? kFixedSeed : TickCount()); }

}  // namespace core
