// The start-up sequence and the frame loop.
#pragma once

#include "shell/run_plan.h"
#include "shell/run_sink.h"

#include <cstdint>

namespace shell {

// AnimFrameIndex for a demo time: round(t / (2903 / 392)), ties to even.
int32_t AnimFrameIndexFor(float t);

// Runs the demo as planned, in the window, sound and mouse the plan
// chooses, handing its frames and runs to the sink, and returns the exit
// code (some paths end the process directly: the dialog's failure, fatal
// errors).
int RunDemo(const RunPlan& plan, RunSink& sink);

}  // namespace shell
