/*
 * Pins down the ranges of Random's two Range overloads: the integer draw excludes its upper bound,
 * the real draw may return it, and equal seeds give equal sequences.
 */
#include "app/controller/Random.h"

#include <gtest/gtest.h>

namespace mirvella {
namespace {

TEST(RandomTest, IntegerDrawNeverReachesTheUpperBound)
{
    Random random(3);
    bool sawLow = false;
    bool sawHigh = false;
    for (int i = 0; i < 2000; ++i) {
        int v = random.Range(2, 5);
        ASSERT_GE(v, 2);
        ASSERT_LT(v, 5);
        sawLow |= v == 2;
        // Range(2, 5) can give 2, 3 or 4, so 4 is the highest value to wait for.
        sawHigh |= v == 4;
    }
    EXPECT_TRUE(sawLow && sawHigh);
}

TEST(RandomTest, EmptyIntegerRangeGivesItsLowerBound)
{
    Random random(3);
    EXPECT_EQ(random.Range(4, 4), 4);
    // A reversed range counts as empty too and gives its first argument.
    EXPECT_EQ(random.Range(4, 1), 4);
}

TEST(RandomTest, RealDrawStaysWithinBothBounds)
{
    Random random(5);
    for (int i = 0; i < 2000; ++i) {
        float v = random.Range(0.25f, 0.5f);
        ASSERT_GE(v, 0.25f);
        ASSERT_LE(v, 0.5f);
    }
    EXPECT_EQ(random.Range(0.5f, 0.5f), 0.5f);
}

TEST(RandomTest, SameSeedReplaysTheSameDraws)
{
    Random a(11);
    Random b(11);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
        EXPECT_EQ(a.Range(0.0f, 1.0f), b.Range(0.0f, 1.0f));
    }
}

} // namespace
} // namespace mirvella
