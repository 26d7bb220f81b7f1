/*
 * Reseeding with the same value must replay the same 1000 draws, each from 0 to 99, and a bound of
 * 1 gives 0.
 */
#include "core/shared.h"

#include <gtest/gtest.h>

TEST(Random, StaysInRangeAndRepeatsAfterReseed) {
    core::SeedRandom(7);
    std::vector<int32_t> first;
    for (int i = 0; i < 1000; ++i) {
        int32_t k = core::Random(100);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 100);
        first.push_back(k);
    }
    core::SeedRandom(7);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(core::Random(100), first[i]);
    EXPECT_EQ(core::Random(1), 0);
}
