// The multimedia timer, set to its finest resolution for the whole run.
#include "platform/timer.h"

#include <windows.h>

#include <mmsystem.h>

namespace platform {

namespace {
struct TimerResolution {
    TimerResolution() { timeBeginPeriod(1); }
    ~TimerResolution() { timeEndPeriod(1); }
};
}  // namespace

uint32_t Milliseconds() {
    static TimerResolution resolution;
    return timeGetTime();
}

void SleepMilliseconds(uint32_t ms) { Sleep(ms); }

}  // namespace platform
