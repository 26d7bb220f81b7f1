// The history's page in a real browser: Debian's Chromium, headless, loads
// the page the report writes at a laptop's width and at a phone's, takes a
// screenshot of each and logs its network. The charts must show in the
// pixels (their steps and dots in their own colours, across the width of a
// phone), and the page must fetch nothing from the network.
#include "instruments/history.h"
#include "instruments/history_store.h"
#include "tests/history/history_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace {

// The browser on PATH, as a user's would be found; empty when there is none.
std::string FindChromium() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    for (size_t start = 0; start <= dirs.size();) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        for (const char* name : {"chromium", "chromium-browser"}) {
            const std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / name;
            if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        }
        start = end + 1;
    }
    return "";
}

// Runs the browser headless on the page; its exit status (-1 when it could
// not start or was ended after two minutes).
int Screenshot(const std::string& chromium, const std::string& page, int width, int height, const std::string& png,
               const std::string& netLog) {
    const std::string profile = std::filesystem::absolute("profile-" + std::to_string(width)).string();
    std::vector<std::string> args = {chromium, "--headless", "--disable-gpu", "--no-first-run",
                                     "--disable-background-networking", "--disable-component-update",
                                     "--disable-sync", "--disable-quic", "--hide-scrollbars",
                                     "--user-data-dir=" + profile,
                                     "--window-size=" + std::to_string(width) + "," + std::to_string(height),
                                     "--screenshot=" + png, "--log-net-log=" + netLog,
                                     "file://" + std::filesystem::absolute(page).string()};
    // Chromium refuses to run as root with its sandbox; a user's runs keep it.
    if (geteuid() == 0) args.insert(args.begin() + 1, "--no-sandbox");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "chromium.out", O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "chromium.out", O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, chromium.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    // Only a hang guard: no figure of the test depends on how long it takes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Requests the page made (those of its own partition, file://), as the
// network log names them; the browser's own background traffic is not the
// page's.
std::vector<std::string> PageRequests(const std::string& netLog) {
    std::ifstream in(netLog);
    const nlohmann::json log = nlohmann::json::parse(in, nullptr, false);
    std::vector<std::string> urls;
    if (log.is_discarded() || !log.contains("constants") || !log.contains("events")) {
        ADD_FAILURE() << netLog << " is not a network log";
        return urls;
    }
    const int startJob = log["constants"]["logEventTypes"].value("URL_REQUEST_START_JOB", -1);
    for (const nlohmann::json& event : log["events"]) {
        if (event.value("type", -2) != startJob || !event.contains("params")) continue;
        const nlohmann::json& params = event["params"];
        const std::string url = params.value("url", "");
        const std::string partition = params.value("network_isolation_key", "");
        if (partition.rfind("file://", 0) == 0 && url.rfind("file:", 0) != 0) urls.push_back(url);
    }
    return urls;
}

// Pixels of a kind of colour, however smoothed their edges, and the columns
// they span.
struct ColourCount {
    size_t pixels = 0;
    int left = 1 << 30, right = -1;
};
// The steps' orange (#d9480f) and the dots' blue (#3b6fb6, partly
// transparent, greener than the links' blue): nothing else on the page has
// either hue.
bool Orange(int r, int g, int b) { return r > 150 && r - g > 70 && g - b > 20; }
bool Blue(int r, int g, int b) { return b > 150 && b - r > 50 && b - g > 25 && g - r > 15; }
ColourCount Count(const testsupport::Picture& picture, bool (*kind)(int, int, int)) {
    ColourCount count;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(picture.rgb.data()) + 3 * (y * picture.width + x);
            if (!kind(p[0], p[1], p[2])) continue;
            ++count.pixels;
            count.left = std::min(count.left, x);
            count.right = std::max(count.right, x);
        }
    return count;
}

// A history of two series, a step of 20 % in the first.
void MakeHistory() {
    instruments::History history;
    std::string error;
    ASSERT_TRUE(instruments::OpenHistory("h.db", true, history, error)) << error;
    for (int i = 0; i < 60; ++i) {
        const double fps = (i < 30 ? 100 : 80) * (1 + 0.01 * ((i * 7) % 5));
        instruments::Results results = testsupport::SampleResults({fps}, "cpu A", "llvmpipe", i % 3 == 0 ? 800 : 640);
        results.runs[0].before.utc = "2026-03-" + std::to_string(10 + i / 24) + "T" + std::to_string(10 + i % 12) + ":00:00Z";
        int64_t id = 0;
        ASSERT_TRUE(instruments::AddEntry(history, results, "", "", id, error)) << error;
    }
    instruments::CloseHistory(history);
}

TEST(HistoryPage, ChromiumDrawsItsChartsAndFetchesNothing) {
    const std::string chromium = FindChromium();
    ASSERT_FALSE(chromium.empty()) << "chromium is not on PATH (scripts/setup.sh installs Debian's chromium)";
    testsupport::ScratchDir dir;
    MakeHistory();
    instruments::HistoryReading reading;
    reading.htmlPath = "report.html";
    testing::internal::CaptureStdout();
    ASSERT_EQ(instruments::ReportHistory("h.db", reading), 0);
    testing::internal::GetCapturedStdout();

    const struct {
        const char* name;
        int width, height;
    } screens[] = {{"laptop", 1280, 1800}, {"phone", 390, 2400}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        const std::string png = std::string(screen.name) + ".png", netLog = std::string(screen.name) + ".json";
        ASSERT_EQ(Screenshot(chromium, "report.html", screen.width, screen.height, png, netLog), 0)
            << "chromium failed; its output is in " << dir.path() << "/chromium.out";
        testsupport::Picture picture;
        ASSERT_TRUE(testsupport::ReadPng(png, picture));
        EXPECT_EQ(picture.width, screen.width);
        EXPECT_EQ(picture.height, screen.height);
        const ColourCount steps = Count(picture, Orange);
        const ColourCount dots = Count(picture, Blue);
        EXPECT_GT(steps.pixels, 400u);
        EXPECT_GT(dots.pixels, 400u);
        // The charts fill the column they stand in, as wide as a phone and
        // no wider: their right end is inside the figure's frame.
        if (screen.width < 500) {
            EXPECT_LT(steps.left, screen.width / 4);
            EXPECT_GT(steps.right, screen.width * 3 / 4);
            EXPECT_LT(steps.right, screen.width - 16);
        }
        const std::vector<std::string> fetched = PageRequests(netLog);
        EXPECT_TRUE(fetched.empty()) << fetched.size() << " requests, the first " << fetched.front();
    }
}

}  // namespace
