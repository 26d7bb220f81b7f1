/*
 * Tells time and sleeps through SDL.
 */
#include "platform/timer.h"

#include <SDL2/SDL_timer.h>

namespace platform {

// The cast wraps the count every 2^32 ms, about 49.7 days.
uint32_t Milliseconds() { return static_cast<uint32_t>(SDL_GetTicks64()); }

void SleepMilliseconds(uint32_t ms) { SDL_Delay(ms); }

}  // namespace platform
