// The system's millisecond timer.
#pragma once

#include <cstdint>

namespace platform {

// A 32-bit millisecond counter that wraps (timeGetTime on Windows).
uint32_t Milliseconds();
// Waits at least `ms` milliseconds.
void SleepMilliseconds(uint32_t ms);

}  // namespace platform
