#include "instruments/png_writers.h"

#include "core/path_text.h"
#include "core/regular_file.h"
#include "instruments/output_file.h"
#include "platform/png_codec.h"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

namespace instruments {

namespace {

// Frames written in the background, in the order they were handed over.
struct PngJob {
    int64_t order = 0;
    std::string path;
    RgbImage image;
};

struct WriterState {
    std::mutex lock;
    std::condition_variable changed;  // a job queued or done, or the end asked for
    std::deque<PngJob> waiting;
    std::vector<std::thread> threads;
    int64_t nextOrder = 0;
    int busy = 0;         // jobs being written
    int64_t written = 0;  // frames on disk, whole
    // The latest frames written: after a failure, those that come after
    // the failed frame (at most kPngFramesHeld later) are taken back.
    std::deque<std::pair<int64_t, std::string>> latest;
    bool stopping = false;
    bool failed = false;
    int64_t failedOrder = 0;  // the earliest frame that failed
    std::string failure;      // its line
    bool exitHandlerSet = false;
};
WriterState Writers;

void RemoveFile(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(core::PathOf(path), ec);
}

// Writes the bytes to path; false with the line to print in `error`. A file
// that was opened but not finished is removed.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    std::FILE* file = core::OpenFile(path, "wb");
    if (!file) {
        error = "quorvel: capture: " + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    int problem = ok ? 0 : errno;
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        problem = errno;
    }
    if (!ok) {
        error = "quorvel: capture: " + path + ": " + std::strerror(problem);
        RemoveFile(path);
    }
    return ok;
}

bool WritePngQuietly(const std::string& path, const RgbImage& image, std::string& error) {
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!platform::EncodePngBytes(image, bytes, reason)) {
        error = "quorvel: capture: " + path + ": png: " + reason;
        return false;
    }
    return WriteFileBytes(path, bytes, error);
}

void WriterThread() {
    std::unique_lock<std::mutex> held(Writers.lock);
    while (true) {
        Writers.changed.wait(held, [] { return !Writers.waiting.empty() || Writers.stopping; });
        if (Writers.waiting.empty()) return;  // stopping, and nothing left
        PngJob job = std::move(Writers.waiting.front());
        Writers.waiting.pop_front();
        ++Writers.busy;
        held.unlock();
        std::string error;
        const bool ok = WritePngQuietly(job.path, job.image, error);
        const int64_t order = job.order;
        std::string path = std::move(job.path);
        job = PngJob{};  // the picture's memory goes before its slot is given back
        held.lock();
        --Writers.busy;
        if (ok) {
            ++Writers.written;
            Writers.latest.emplace_back(order, std::move(path));
            if (Writers.latest.size() > static_cast<size_t>(kPngFramesHeld)) Writers.latest.pop_front();
        } else {
            if (!Writers.failed || order < Writers.failedOrder) {
                Writers.failed = true;
                Writers.failedOrder = order;
                Writers.failure = error;
            }
            Writers.waiting.clear();  // later frames: the capture stops here
        }
        Writers.changed.notify_all();
    }
}

// A run that ends while frames are still being written (a signal during a
// capture ends the process from the frame loop) finishes them first.
void FinishAtExit() { FinishPngWriters(); }

}  // namespace

std::vector<uint8_t> EncodePng(const RgbImage& image) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!platform::EncodePngBytes(image, bytes, error)) bytes.clear();
    return bytes;
}

bool WritePng(const std::string& path, const RgbImage& image, const char* subsystem) {
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!platform::EncodePngBytes(image, bytes, reason)) {
        std::fprintf(stderr, "quorvel: %s: %s: png: %s\n", subsystem, path.c_str(), reason.c_str());
        return false;
    }
    return WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), subsystem);
}

void StartPngWriters() {
    FinishPngWriters();
    std::lock_guard<std::mutex> held(Writers.lock);
    Writers.stopping = false;
    Writers.failed = false;
    Writers.failure.clear();
    Writers.nextOrder = 0;
    Writers.written = 0;
    Writers.latest.clear();
    for (int i = 0; i < kPngWriterThreads; ++i) Writers.threads.emplace_back(WriterThread);
    if (!Writers.exitHandlerSet) {
        std::atexit(FinishAtExit);
        Writers.exitHandlerSet = true;
    }
}

bool QueuePng(std::string path, RgbImage image) {
    std::unique_lock<std::mutex> held(Writers.lock);
    Writers.changed.wait(held, [] {
        return Writers.failed || static_cast<int>(Writers.waiting.size()) + Writers.busy < kPngFramesHeld;
    });
    if (Writers.failed) return false;
    Writers.waiting.push_back({Writers.nextOrder++, std::move(path), std::move(image)});
    Writers.changed.notify_all();
    return true;
}

int PngFramesHeld() {
    std::lock_guard<std::mutex> held(Writers.lock);
    return static_cast<int>(Writers.waiting.size()) + Writers.busy;
}

int64_t PngFramesWritten() {
    std::lock_guard<std::mutex> held(Writers.lock);
    return Writers.written;
}

bool FinishPngWriters() {
    {
        std::lock_guard<std::mutex> held(Writers.lock);
        if (Writers.threads.empty()) return !Writers.failed;
        Writers.stopping = true;
    }
    Writers.changed.notify_all();
    for (std::thread& thread : Writers.threads) thread.join();
    Writers.threads.clear();
    if (!Writers.failed) return true;
    // The capture ends with the frame before the failed one: a frame after
    // it that another thread finished meanwhile would leave a gap.
    for (const auto& [order, path] : Writers.latest)
        if (order > Writers.failedOrder) RemoveFile(path);
    Writers.latest.clear();
    Writers.written = Writers.failedOrder;
    std::fprintf(stderr, "%s\n", Writers.failure.c_str());
    return false;
}

}  // namespace instruments
