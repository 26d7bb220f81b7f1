#include "shell/benchmark.h"

#include "shell/console.h"

#include <cmath>
#include <cstdio>

namespace shell {

std::array<int32_t, 7> CounterValues(const core::FrameCounters& c) {
    return {c.star, c.lens, c.rotatingText, c.tunnel, c.platform, c.android, c.city};
}

std::array<double, 7> WeightedCounters(const core::FrameCounters& c) {
    return {
        static_cast<double>(c.star) / 1.438,
        static_cast<double>(c.lens) * 1.5361,
        static_cast<double>(c.rotatingText) * 2.7933,
        static_cast<double>(c.tunnel) * 1.5197,
        static_cast<double>(c.platform) * 1.5974,
        static_cast<double>(c.android) / 1.416,
        static_cast<double>(c.city) / 1.107,
    };
}

double UnroundedScore(const core::FrameCounters& counters) {
    double sum = 0;
    for (double term : WeightedCounters(counters)) sum += term;  // in counter order
    return sum / 7;
}

int32_t BenchmarkScore(const core::FrameCounters& counters) {
    // nearbyint rounds to nearest with ties to even in the default rounding mode.
    return static_cast<int32_t>(std::nearbyint(UnroundedScore(counters)));
}

std::string FormatBenchmarkReport(int32_t score) {
    std::string report;
    auto line = [&report](const std::string& text) { report += text + "\r\n"; };
    line("");
    line("Benchmarking result : [" + std::to_string(score) + "] quorvelPoints");
    line("");
    line("");
    line("");
    line("Reference values in 640x480 32Bit: ");
    line("-----------------------------------");
    line("");
    line("1000 quorvelPoints - Celeron-600, 512MB, GeForce256 SDR, WinME");
    line(" 951 quorvelPoints - Celeron-600, 512MB, GeForce256 SDR, Win2K");
    line(" 736 quorvelPoints - Celeron-533, 128MB, GeForce2MX , Win98");
    line(" 322 quorvelPoints - Celeron-366, 192MB, Vanta , Win98");
    line("");
    return report;
}

void PrintBenchmarkReport() {
    const std::string report = FormatBenchmarkReport(BenchmarkScore(core::SceneFrameCounters));
    std::fwrite(report.data(), 1, report.size(), Console());
    std::fflush(Console());
}

void RecordFrame(FrameLog& log, float t, const core::FrameCounters& before, const core::FrameCounters& after,
                 double seconds) {
    const auto b = CounterValues(before);
    const auto a = CounterValues(after);
    uint8_t scenes = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) scenes = static_cast<uint8_t>(scenes | (1u << i));
    log.demoTimes.push_back(t);
    log.frameMs.push_back(static_cast<float>(seconds * 1000));
    log.scenes.push_back(scenes);
}

}  // namespace shell
