/*
 * Drives the built program for tests in two ways: a blocking shell run that returns exit code and
 * output together, and a background spawn that a test follows by polling an output file. Both
 * leave standard error in run.err, and files are read back through ReadFile. The remaining
 * functions put the pack in place and load PNG pictures through libpng's simplified interface.
 */
#include "tests/support/run_program.h"

#include "tests/support/scratch_dir.h"

#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <cstdlib>
#include <filesystem>

namespace testsupport {

ProgramRun RunQuorvel(const std::string& arguments, const std::string& stdoutPath, const std::string& directory,
                      const std::string& environment) {
    const std::string out = stdoutPath.empty() ? "run.out" : stdoutPath;
    // The redirections come after the cd, so a relative output name lands in the run directory.
    // The arguments stay unquoted for the shell to split, while both paths are quoted.
    const std::string command = "cd '" + directory + "' && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                                environment + " '" + std::string(QUORVEL_PROGRAM) + "' " + arguments + " >" + out + " 2>run.err";
    const int status = std::system(command.c_str());
    ProgramRun run;
    // A segmentation fault (signal 11) gives 139 either way: as the shell's own exit code for its
    // child, or as 128 + 11 here.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    auto text = [](const std::string& path) {
        const auto bytes = ReadFile(path);
        return std::string(bytes.begin(), bytes.end());
    };
    if (stdoutPath.empty()) run.out = text(directory + "/run.out");
    run.err = text(directory + "/run.err");
    // LeakSanitizer's tracer can fault at the program's exit (the tool's
    // crash, not a finding); said in the test's own output whatever the
    // test prints of standard error, so the test command can tell it apart.
    const char* crash = "LeakSanitizer has encountered a fatal error";
    if (run.err.find(crash) != std::string::npos) std::fprintf(stderr, "run_program: %s: %s\n", arguments.c_str(), crash);
    return run;
}

pid_t SpawnHeadlessQuorvel() {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "run.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, "run.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const char* argv[] = {QUORVEL_PROGRAM, "--headless", "--mode=160x120x32", nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number itself, 0 for success.
    const int status = posix_spawn(&pid, QUORVEL_PROGRAM, &files, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&files);
    return status == 0 ? pid : 0;
}

bool WaitForCue(pid_t pid, const std::string& path, const std::string& cue) {
    for (;;) {
        const auto bytes = ReadFile(path);
        if (std::string(bytes.begin(), bytes.end()).find(cue) != std::string::npos) return true;
        siginfo_t info{};
        // WNOWAIT: the caller reaps the process and reads its status.
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
            // The cue may have been written between the read above and the process's end, so the
            // finished file is read once more.
            const auto last = ReadFile(path);
            return std::string(last.begin(), last.end()).find(cue) != std::string::npos;
        }
        usleep(20 * 1000);
    }
}

void CopyPack(const std::string& packDir) {
    // copy_file throws when a source is missing or the target already exists.
    for (const char* name : {"Quorvel.yip", "Quorvel.mp3"})
        std::filesystem::copy_file(packDir + "/" + name, name);
}

bool ReadPng(const std::string& path, Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    // PNG_IMAGE_SIZE depends on the format set above: 3 bytes a pixel, so 160 x 120 takes 57600.
    picture.rgb.assign(PNG_IMAGE_SIZE(image), '\0');
    return png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
}

}  // namespace testsupport
