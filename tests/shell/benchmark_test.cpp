/*
 * Checks how per-scene frame counts become a score and how that score is printed. Two helpers
 * build the counters, one with the same count in every scene and one with a single scene set, and
 * the results are compared with fixed numbers and text.
 */
#include "shell/benchmark.h"

#include <gtest/gtest.h>

namespace {

effects::FrameCounters All(int32_t n) {
    effects::FrameCounters counters{};
    counters.fill(n);
    return counters;
}

effects::FrameCounters Only(effects::SceneIndex scene, int32_t n) {
    // The braces zero every counter, so the other scenes add nothing to the score.
    effects::FrameCounters counters{};
    counters[scene] = n;
    return counters;
}

TEST(Benchmark, ScoresOfTheReferenceCases) {
    EXPECT_NEAR(shell::UnroundedScore(All(100)), 139.3067, 1e-4);
    EXPECT_EQ(shell::BenchmarkScore(All(100)), 139);
    EXPECT_EQ(shell::BenchmarkScore(All(0)), 0);
    // Negative counts are not clamped: the score mirrors the positive case.
    EXPECT_EQ(shell::BenchmarkScore(All(-100)), -139);
    // One counter alone: 7 tunnel frames weigh 7 * 1.5197 / 7.
    EXPECT_EQ(shell::BenchmarkScore(Only(effects::kTunnel, 7)), 2);
}

TEST(Benchmark, ReportBytes) {
    const std::string expected =
        "\r\n"
        "Benchmarking result : [139] quorvelPoints\r\n"
        "\r\n\r\n\r\n"
        "Reference values in 640x480 32Bit: \r\n"
        "-----------------------------------\r\n"
        "\r\n"
        "1000 quorvelPoints - Celeron-600, 512MB, GeForce256 SDR, WinME\r\n"
        " 951 quorvelPoints - Celeron-600, 512MB, GeForce256 SDR, Win2K\r\n"
        " 736 quorvelPoints - Celeron-533, 128MB, GeForce2MX , Win98\r\n"
        " 322 quorvelPoints - Celeron-366, 192MB, Vanta , Win98\r\n"
        "\r\n";
    EXPECT_EQ(shell::FormatBenchmarkReport(139), expected);
    EXPECT_NE(shell::FormatBenchmarkReport(0).find("\r\nBenchmarking result : [0] quorvelPoints\r\n"), std::string::npos);
    EXPECT_NE(shell::FormatBenchmarkReport(-5).find("[-5] quorvelPoints"), std::string::npos);
}

}  // namespace
