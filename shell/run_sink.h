// What the frame loop hands on besides the screen: its frames to a capture
// and its finished runs to the results file and the chart. The demo knows
// only this face; the program's main fills it with the benchmark's
// instruments, and a demo without them runs with the defaults, which take
// nothing.
#pragma once

#include "shell/benchmark.h"

#include <optional>
#include <vector>

namespace shell {

struct ScheduledFrame {
    float t;
    bool aside;  // an extra moment between two steps along the timeline, taken back after it is drawn
};

class RunSink {
public:
    virtual ~RunSink() = default;

    // Once the assets are loaded, before the music starts; false ends the
    // run with exit code 1 (its output cannot be made).
    virtual bool Prepare() { return true; }
    // Before the music starts and the clock is reset for the first frame.
    virtual void Start() {}
    // True while a capture takes the frames.
    virtual bool Capturing() const { return false; }
    // Before a frame is drawn: its demo time when a capture's grid sets it
    // (nothing: the clock does).
    virtual std::optional<ScheduledFrame> ScheduleFrame() { return std::nullopt; }
    // After the overlay, before the swap, with the frame's demo time; false
    // when the frame could not be taken (reported in one line).
    virtual bool TakeFrame(float) { return true; }
    // After the swap; true when the capture needs no more frames.
    virtual bool FrameDone() { return false; }
    // However the run ends, before the teardown: the frames taken and still
    // being read back are written.
    virtual void FinishFrames() {}
    // The end of each run of --runs, the last one too, with the runs played
    // so far (the one just ended last): true when another run is to follow.
    // Without instruments a single run is played.
    virtual bool AnotherRun(const std::vector<RunRecord>&) { return false; }
    // At the end of the timeline, before the benchmark report: a progress
    // line on the terminal is ended, so the report starts on a line of its own.
    virtual void BeforeReport() {}
    // The timeline starts over (--loop, --runs): a capture from its first frame.
    virtual void Restart() {}
    // The end of the timeline, with every run played; false when an output
    // could not be written.
    virtual bool EndOfTimeline(const std::vector<RunRecord>&) { return true; }
    // The last call, after the teardown, however the run ended: what a
    // capture leaves besides its frames, and for a run stopped early what
    // was and was not written (with --runs, the runs finished before the
    // stop are written). `runs` are the runs played, the one under way
    // last (none when the run ended before its first frame). Returns the
    // exit code, given the one the run ends with.
    virtual int Finish(int exitCode, const std::vector<RunRecord>&) { return exitCode; }
};

}  // namespace shell
