// The benchmark's instruments as the frame loop meets them: a capture of
// its frames (PNG files, raw frames, a contact sheet or validation), the
// results file and the chart of its runs. The program's main fills the
// settings from the command line and hands the demo this sink.
#pragma once

#include "instruments/capture.h"
#include "instruments/results.h"
#include "shell/run_sink.h"

#include <chrono>
#include <string>
#include <vector>

namespace instruments {

struct InstrumentSettings {
    std::string commandLine;  // as given, for the results file
    std::string clockSource;  // what drives the demo time, in words
    bool flyMode = false;

    bool capture = false;           // the frames run on a capture's fixed step
    CaptureSettings captureOutput;  // where they go (no directory: nowhere)
    std::string contactSheetPath;   // with its times in captureOutput.atTimes, or the default ones
    bool validation = false;        // draw the validation moments and compare them
    std::string referencesDir;      // ... or keep them as new references here
    std::string differencesDir;     // difference pictures of failed moments; empty: none

    std::string resultsPath;  // .json or .csv; empty: none
    std::string chartPath;    // .png or .svg; empty: none
    // The run plays to the end of the timeline even when the last --at
    // moment comes before it: results, a chart or a next run need it.
    bool wholeTimeline = false;
    RunsRule runsRule;        // how many runs --runs plays
    bool overwrite = false;   // a capture removes an earlier capture's frames from its directory
};

// Before the run (before the window opens): every output the settings ask
// for can be made (results, chart, contact sheet, difference pictures,
// references), and a capture's directory holds no other capture's frames.
// False after one line naming the output and the problem.
bool CheckOutputs(const InstrumentSettings& settings);

class Instruments final : public shell::RunSink {
public:
    explicit Instruments(InstrumentSettings settings);

    bool Prepare() override;
    void Start() override;
    bool Capturing() const override;
    std::optional<shell::ScheduledFrame> ScheduleFrame() override;
    bool TakeFrame(float t) override;
    bool FrameDone() override;
    bool AnotherRun(const std::vector<shell::RunRecord>& runs) override;
    void Restart() override;
    bool EndOfTimeline(const std::vector<shell::RunRecord>& runs) override;
    int Finish(int exitCode) override;

private:
    void ShowProgress(float t);

    InstrumentSettings settings_;
    CaptureSettings captureOutput_;  // as begun, to begin again for the next cycle
    Capture capture_;                // the capture under way, if any
    RunDescription run_;             // what the results file, a chart and validation say of the run
    RgbImage loadingScreen_;         // the loading-screen step drawn for validation
    // --runs: the machine's load around each run, and why they ended.
    std::vector<MachineLoad> loadBefore_;
    std::vector<MachineLoad> loadAfter_;
    std::string stopReason_;
    // The progress shown in place while standard error is a terminal.
    std::chrono::steady_clock::time_point runsStart_;
    std::chrono::steady_clock::time_point progressShown_;
    bool progressOnTerminal_ = false;
    bool progressLine_ = false;  // a progress line stands on the terminal
    bool reachedEnd_ = false;    // the timeline's end came, and what is written there was
};

}  // namespace instruments
