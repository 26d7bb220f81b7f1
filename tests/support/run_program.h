// Running the built program as a user would, in the current directory,
// without a display, under SDL's offscreen video and dummy audio drivers.
#pragma once

#include <sys/types.h>

#include <string>

namespace testsupport {

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// `arguments` is passed through the shell as written; standard output goes
// to `stdoutPath` when given (e.g. "/dev/null" for raw frames).
// `directory` (default: the current one) is where it runs and where its
// output files are kept. `environment` ("NAME=value ...") is set last, over
// the defaults above (for example a display or another audio driver).
ProgramRun RunQuorvel(const std::string& arguments, const std::string& stdoutPath = "",
                      const std::string& directory = ".", const std::string& environment = "");

// Starts the program in the background with `--headless --mode=160x120x32`
// (no shell), standard output and error going to run.out and run.err in the
// current directory. Returns its process id, or 0 when it could not start.
pid_t SpawnHeadlessQuorvel();

// Waits until the file at `path` holds `cue` (true) or the process `pid`
// has ended without it (false; the process is left for the caller to
// reap). No deadline: how long the program takes to get there depends on
// the machine's load, and a program that hangs is ended by the test's
// own time limit.
bool WaitForCue(pid_t pid, const std::string& path, const std::string& cue);

// Copies the generated pack ("Quorvel.yip" and "Quorvel.mp3") from packDir
// into the current directory.
void CopyPack(const std::string& packDir);

// Reads an 8-bit RGB PNG; false when it cannot.
struct Picture {
    int width = 0;
    int height = 0;
    std::string rgb;
};
bool ReadPng(const std::string& path, Picture& picture);

}  // namespace testsupport
