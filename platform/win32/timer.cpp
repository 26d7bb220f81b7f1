// The multimedia timer, at whatever resolution the system gives it: the
// demo asks for no finer one.
#include "platform/timer.h"

#include <windows.h>

#include <mmsystem.h>

namespace platform {

uint32_t Milliseconds() { return timeGetTime(); }

void SleepMilliseconds(uint32_t ms) { Sleep(ms); }

}  // namespace platform
