// The real program's start-up, watched from outside through the calls its
// main thread makes (trace_shim.cpp): the window, the pack, the sound, the
// loading screen's pictures, every asset in its place among the loading
// screen's steps, then playback, the clock's reset, "launching demo" and the
// first frame with nothing in between.
#include "tests/support/pack_facts.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Event {
    double seconds;
    std::string what;  // "stat keret.raw", "swap", ...
};

std::vector<Event> ReadTrace(const std::string& path) {
    const auto bytes = testsupport::ReadFile(path);
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    std::vector<Event> events;
    std::string line;
    while (std::getline(lines, line)) {
        const size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        events.push_back({std::atof(line.substr(0, space).c_str()), line.substr(space + 1)});
    }
    return events;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The index of the first event at or after `from` equal to `what`; the
// trace's size when there is none.
size_t Find(const std::vector<Event>& events, const std::string& what, size_t from = 0) {
    for (size_t i = from; i < events.size(); ++i)
        if (events[i].what == what) return i;
    return events.size();
}

size_t Count(const std::vector<Event>& events, size_t from, size_t to, bool (*matches)(const std::string&)) {
    size_t n = 0;
    for (size_t i = from; i < to && i < events.size(); ++i) n += matches(events[i].what) ? 1 : 0;
    return n;
}

bool IsSwap(const std::string& what) { return what == "swap"; }
bool OpensPack(const std::string& what) { return what.rfind("open ", 0) == 0 && EndsWith(what, "Quorvel.yip"); }

class StartUp : public testing::Test {
protected:
    void SetUp() override {
        testsupport::CopyPack(QV_PACK_DIR);
        const char* asan = std::getenv("ASAN_OPTIONS");
        // The shim comes before the sanitizer's runtime in the library list.
        const std::string sanitizer = std::string(asan ? asan : "") + (asan ? ":" : "") + "verify_asan_link_order=0";
        // A window (not --headless) plays on SDL's dummy sound device, so
        // playback starts through the sound library's own call.
        run_ = testsupport::RunQuorvel("--mode=160x120x32 --windowed", "", ".",
                                       "LD_PRELOAD='" + std::string(QV_TRACE_SHIM) + "' QV_TRACE=trace.txt ASAN_OPTIONS='" +
                                           sanitizer + "'");
        events_ = ReadTrace("trace.txt");
    }

    testsupport::ScratchDir dir_;
    testsupport::ProgramRun run_;
    std::vector<Event> events_;
};

// Window, pack, sound, loading screen: the pack is opened once, after the
// window and before the sound track, and the sound device is open before
// the loading screen's pictures are read.
TEST_F(StartUp, WindowThenPackThenSoundThenTheLoadingScreen) {
    ASSERT_EQ(run_.exitCode, 0) << run_.err;
    const size_t window = Find(events_, "window");
    const size_t firstSwap = Find(events_, "swap", window);
    ASSERT_LT(firstSwap, events_.size());
    size_t pack = events_.size();
    for (size_t i = window; i < firstSwap; ++i)
        if (OpensPack(events_[i].what)) pack = std::min(pack, i);
    EXPECT_EQ(Count(events_, window, events_.size(), OpensPack), 1u) << "the pack is opened once, after the window";
    size_t music = events_.size();
    for (size_t i = pack; i < firstSwap; ++i)
        if (events_[i].what.rfind("open ", 0) == 0 && EndsWith(events_[i].what, "Quorvel.mp3")) music = std::min(music, i);
    const size_t device = Find(events_, "audio-open", window);
    const size_t loadingPictures = Find(events_, "stat load.raw", window);
    EXPECT_LT(window, pack);
    EXPECT_LT(pack, music);
    EXPECT_LT(music, loadingPictures) << "the sound track is opened before the render state is set";
    EXPECT_LT(device, loadingPictures) << "the sound device is opened before the render state is set";
    EXPECT_LT(Find(events_, "stat szoveg.raw", loadingPictures), firstSwap);
}

// Every picture's load advances the loading screen (one present) and then
// opens its file; a mesh or scene file is opened first and advances the
// screen as it is read. A load's place is the count of presents before its
// file is opened. The
// frame overlay, the 392 frame pictures, then each scene loader in its
// place (star and logo, closing picture, lens, rotating text, tunnel,
// platform, android) and the landscape last, the pack's steps in all.
TEST_F(StartUp, EveryAssetLoadsAtItsStep) {
    ASSERT_EQ(run_.exitCode, 0) << run_.err;
    struct Landmark {
        const char* file;  // the first file a loader opens
        size_t step;
    };
    const Landmark landmarks[] = {
        {"keret.raw", 1},  {"0.raw", 2},     {"391.raw", 393},   {"star.p3d", 393},  {"ombra.raw", 405},
        {"text.raw", 406}, {"rottext.raw", 429}, {"tunnel.raw", 431}, {"platext.raw", 435}, {"m1._3d", 494},
        {"cammap.map", 543},
    };
    size_t from = Find(events_, "stat szoveg.raw");
    for (const Landmark& landmark : landmarks) {
        SCOPED_TRACE(landmark.file);
        const size_t at = Find(events_, std::string("stat ") + landmark.file, from);
        ASSERT_LT(at, events_.size()) << "not loaded, or loaded before the landmark listed above it";
        EXPECT_EQ(Count(events_, 0, at, IsSwap), landmark.step);
        from = at;
    }
    const size_t firstPump = Find(events_, "pump");
    EXPECT_EQ(Count(events_, 0, firstPump, IsSwap), size_t(testsupport::kPackLoadSteps))
        << "presents of the loading screen";
}

// From playback on: the clock's reset at once, the one console line, and
// the frame loop's first pump; nothing else is done in between (no file
// opened or examined, no driver description, no second timer reading, no
// saving of the run's state: that comes before playback). Each frame then
// reads the clock twice, its time and the strips' frame number.
TEST_F(StartUp, PlaybackThenTheClockThenTheLineThenTheFirstFrame) {
    ASSERT_EQ(run_.exitCode, 0) << run_.err;
    const size_t play = Find(events_, "play");
    const size_t firstPump = Find(events_, "pump");
    ASSERT_LT(play, firstPump);
    std::vector<std::string> between;
    for (size_t i = play + 1; i < firstPump; ++i) between.push_back(events_[i].what);
    EXPECT_EQ(between, (std::vector<std::string>{"timer", "out launching demo"}));
    EXPECT_LT(Find(events_, "gl-save"), play) << "the state the run starts from is saved before playback";
    // The first frame's demo time comes straight after its pump, the
    // second reading straight after it.
    size_t next = firstPump + 1;
    while (next < events_.size() && events_[next].what == "pump") ++next;
    ASSERT_LT(next + 1, events_.size());
    EXPECT_EQ(events_[next].what, "timer");
    EXPECT_EQ(events_[next + 1].what, "timer");
    const size_t firstFrameSwap = Find(events_, "swap", next);
    EXPECT_EQ(Count(events_, next, firstFrameSwap, [](const std::string& what) { return what == "timer"; }), 2u)
        << "readings of the clock in the first frame";
    // The landscape's last 16 steps follow its first file, then playback.
    EXPECT_EQ(Count(events_, Find(events_, "stat cammap.map"), play, IsSwap), 16u);
}

}  // namespace
