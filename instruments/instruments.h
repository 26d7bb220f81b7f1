// The benchmark's instruments as the frame loop meets them: a capture of
// its frames (PNG files, raw frames, a contact sheet or validation), the
// results file and the chart of its runs, as the plan of the run asks. The
// program hands the demo this sink.
#pragma once

#include "instruments/back_buffer.h"
#include "instruments/capture.h"
#include "instruments/results.h"
#include "instruments/video.h"
#include "shell/run_plan.h"
#include "shell/run_sink.h"

#include <chrono>
#include <deque>
#include <string>
#include <vector>

namespace instruments {

// Before the run (before the window opens): every output the plan asks
// for can be made (results, chart, contact sheet, difference pictures,
// references, a video with its soundtrack), and a capture's directory
// holds no other capture's frames.
// False after one line naming the output and the problem.
bool CheckOutputs(const shell::RunPlan& plan);

// True when this build writes videos (--video).
bool VideosAvailable();

// Writes a results file and says so in its closing line, "results: r.json
// written", or "replaced" where a file of that name was there, then `note`
// (nothing with --quiet); false after the line of a failure.
bool WriteResults(const std::string& path, const Results& results, const std::string& note = "");

class Instruments final : public shell::RunSink {
public:
    explicit Instruments(shell::RunPlan plan);
    ~Instruments() override;

    bool Prepare() override;
    void Start() override;
    bool Capturing() const override;
    std::optional<shell::ScheduledFrame> ScheduleFrame() override;
    bool TakeFrame(float t) override;
    bool FrameDone() override;
    void FinishFrames() override;
    bool AnotherRun(const std::vector<shell::RunRecord>& runs) override;
    void Restart() override;
    void BeforeReport() override;
    bool EndOfTimeline(const std::vector<shell::RunRecord>& runs) override;
    int Finish(int exitCode, const std::vector<shell::RunRecord>& runs) override;

private:
    // A frame taken, its picture still being read back: where it goes.
    struct TakenFrame {
        CaptureTarget capture;
        bool video = false;
    };
    void ShowProgress(float t);
    void EndProgressLine();
    // The results file and the chart of the runs, with why they ended;
    // false when one could not be written (said in one line).
    // `note` ends their closing lines where they hold less than was asked.
    bool WriteRuns(const std::vector<shell::RunRecord>& runs, const std::string& stopReason,
                   const std::string& note = "");
    bool WriteStoppedRuns(const std::vector<shell::RunRecord>& runs);
    bool WriteOldestFrame();

    shell::RunPlan plan_;
    CaptureSettings captureOutput_;  // as begun, to begin again for the next cycle
    Capture capture_;                // the capture under way, if any
    Video video_;                    // the video under way, if any
    BackBufferReads reads_;             // the frames taken and being read back, oldest first,
    std::deque<TakenFrame> taken_;   // with where each goes
    bool frameLost_ = false;         // a frame taken could not be written at the end
    RunDescription run_;             // what the results file, a chart and validation say of the run
    RgbImage loadingScreen_;         // the loading-screen step drawn for validation
    // --runs: the machine's load around each run, and why they ended.
    std::vector<MachineLoad> loadBefore_;
    std::vector<MachineLoad> loadAfter_;
    std::string stopReason_;
    std::vector<SetAsideRun> setAside_;  // by --runs=auto, marked in the results file
    // The progress shown in place while standard error is a terminal.
    std::chrono::steady_clock::time_point runsStart_;
    std::chrono::steady_clock::time_point progressShown_;
    bool progressOnTerminal_ = false;
    bool progressLine_ = false;  // a progress line stands on the terminal
    bool reachedEnd_ = false;    // the timeline's end came, and what is written there was
};

}  // namespace instruments
