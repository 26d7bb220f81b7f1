// Preloaded into the built program (LD_PRELOAD) to watch its start-up from
// outside: every call the main thread makes into the system and the
// libraries that shows what it is doing, one line per call, in the order
// made, written to the file named by QV_TRACE (appended as they happen, so a
// crash keeps what came before it):
//
//   window                  the window is created
//   open NAME / stat NAME   a file opened or examined (NAME as given)
//   opendir NAME            a directory walked
//   audio-open / play       the sound device opened / playback started
//   timer                   the millisecond timer read
//   gl-string               the GL driver asked to describe itself
//   gl-save                 the whole render state pushed (a run's state saved)
//   swap / pump             a buffer swap / the first message poll after one
//   out TEXT                a console line written to standard output
//
// After the third frame swap that follows the first pump it queues an Escape
// key press, so the run ends at its next pump without playing the timeline.
#include <SDL2/SDL.h>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int TraceFd = -2;  // -2: not opened yet; -1: no trace asked for
bool Pumped = false;
bool LastWasPump = false;
int FramesSwapped = 0;

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool OnMainThread() { return syscall(SYS_gettid) == getpid(); }

// Writes one line through raw system calls, so the trace never traces itself.
void Trace(const std::string& event) {
    if (!OnMainThread()) return;
    if (TraceFd == -2) {
        const char* path = std::getenv("QV_TRACE");
        TraceFd = path ? static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644))
                       : -1;
    }
    if (TraceFd < 0) return;
    LastWasPump = event == "pump";
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%lld.%06ld ", static_cast<long long>(now.tv_sec), now.tv_nsec / 1000);
    const std::string line = stamp + event + "\n";
    syscall(SYS_write, TraceFd, line.data(), line.size());
}

void TracePath(const char* what, const char* path) { Trace(std::string(what) + " " + (path ? path : "")); }

void PressEscape() {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = SDLK_ESCAPE;
    event.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    SDL_PushEvent(&event);
}

mode_t ModeOf(int flags, va_list args) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    static const auto real = Next<int (*)(const char*, int, ...)>("open");
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    TracePath("open", path);
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    static const auto real = Next<int (*)(const char*, int, ...)>("open64");
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    TracePath("open", path);
    return real(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
    static const auto real = Next<int (*)(int, const char*, int, ...)>("openat");
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    TracePath("open", path);
    return real(dir, path, flags, mode);
}

FILE* fopen(const char* path, const char* how) {
    static const auto real = Next<FILE* (*)(const char*, const char*)>("fopen");
    TracePath("open", path);
    return real(path, how);
}

FILE* fopen64(const char* path, const char* how) {
    static const auto real = Next<FILE* (*)(const char*, const char*)>("fopen64");
    TracePath("open", path);
    return real(path, how);
}

int stat(const char* path, struct stat* info) {
    static const auto real = Next<int (*)(const char*, struct stat*)>("stat");
    TracePath("stat", path);
    return real(path, info);
}

int stat64(const char* path, struct stat64* info) {
    static const auto real = Next<int (*)(const char*, struct stat64*)>("stat64");
    TracePath("stat", path);
    return real(path, info);
}

DIR* opendir(const char* path) {
    static const auto real = Next<DIR* (*)(const char*)>("opendir");
    TracePath("opendir", path);
    return real(path);
}

size_t fwrite(const void* data, size_t size, size_t count, FILE* stream) {
    static const auto real = Next<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
    if (stream == stdout && size * count > 0 && std::memchr(data, '\n', size * count) == nullptr)
        Trace("out " + std::string(static_cast<const char*>(data), size * count));
    return real(data, size, count, stream);
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    static const auto real = Next<SDL_Window* (*)(const char*, int, int, int, int, Uint32)>("SDL_CreateWindow");
    Trace("window");
    return real(title, x, y, w, h, flags);
}

SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture, const SDL_AudioSpec* desired,
                                      SDL_AudioSpec* obtained, int allowed_changes) {
    static const auto real = Next<SDL_AudioDeviceID (*)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int)>(
        "SDL_OpenAudioDevice");
    Trace("audio-open");
    return real(device, iscapture, desired, obtained, allowed_changes);
}

void SDL_PauseAudioDevice(SDL_AudioDeviceID device, int pause) {
    static const auto real = Next<void (*)(SDL_AudioDeviceID, int)>("SDL_PauseAudioDevice");
    if (pause == 0) Trace("play");
    real(device, pause);
}

Uint32 SDL_GetTicks(void) {
    static const auto real = Next<Uint32 (*)(void)>("SDL_GetTicks");
    Trace("timer");
    return real();
}

Uint64 SDL_GetTicks64(void) {
    static const auto real = Next<Uint64 (*)(void)>("SDL_GetTicks64");
    Trace("timer");
    return real();
}

const GLubyte* glGetString(GLenum name) {
    static const auto real = Next<const GLubyte* (*)(GLenum)>("glGetString");
    Trace("gl-string");
    return real(name);
}

void glPushAttrib(GLbitfield mask) {
    static const auto real = Next<void (*)(GLbitfield)>("glPushAttrib");
    if (mask == GL_ALL_ATTRIB_BITS) Trace("gl-save");
    real(mask);
}

void SDL_GL_SwapWindow(SDL_Window* window) {
    static const auto real = Next<void (*)(SDL_Window*)>("SDL_GL_SwapWindow");
    Trace("swap");
    if (Pumped && ++FramesSwapped == 3) PressEscape();
    real(window);
}

int SDL_PollEvent(SDL_Event* event) {
    static const auto real = Next<int (*)(SDL_Event*)>("SDL_PollEvent");
    Pumped = true;
    if (!LastWasPump) Trace("pump");
    return real(event);
}

}  // extern "C"
