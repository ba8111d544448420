// The arithmetic of the animations.
#include "app/presentation/Motion.h"

#include <gtest/gtest.h>

#include <string>

namespace mirvella::presentation {
namespace {

// Pins down the pure arithmetic behind the animations: numbers easing to a final value, counted
// texts split and rebuilt, a bar sliding to its target, colours mixing and answer flashes. Tables
// of rows feed the tests for counting, splitting and flashes, and plain tests cover the rest.
// Times are passed in as arguments, so no clock or scene is needed.
struct CountCase {
    const char* name;
    int finalVal;
    float speed, total, t;
    int want;
};

// With a total of 1 the expected values follow final − speed × (1 − t)² / 2. For 100 and 200 that
// is 100 − 100 = 0 at t 0, 100 − 25 = 75 at 0.5, and 100 at 1.
const CountCase kCountCases[] = {
    {"StartsAtTheStartValue", 100, 200, 1, 0, 0},
    {"RunsFastAtFirst", 100, 200, 1, 0.5f, 75},
    {"EndsOnTheFinalValue", 100, 200, 1, 1, 100},
    {"NineAndAHalfRoundsUpToEven", 10, 1, 1, 0, 10},  // 10 − 0.5 = 9.5
    {"TenAndAHalfRoundsDownToEven", 12, 3, 1, 0, 10}, // 12 − 1.5 = 10.5
    {"CountsDownToo", -20, -40, 1, 0.5f, -15},
};

class CountAtTest : public ::testing::TestWithParam<CountCase> { };

TEST_P(CountAtTest, EasesIntoTheFinalValue)
{
    const CountCase& c = GetParam();
    EXPECT_EQ(CountAt(c.finalVal, c.speed, c.total, c.t), c.want);
}

INSTANTIATE_TEST_SUITE_P(Motion, CountAtTest, ::testing::ValuesIn(kCountCases),
    [](const auto& info) { return std::string(info.param.name); });

struct SplitCase {
    const char* name;
    const char* text;
    int value;
    const char* rest;
};

// A sign is dropped from the rest even when no digit follows, and so are the digits of a number
// too long for an int, whose value is then 0.
const SplitCase kSplitCases[] = {
    {"EmptyIsZero", "", 0, ""},
    {"NoNumberKeepsTheText", "abc", 0, "abc"},
    {"LoneSignIsZero", "+%", 0, "%"},
    {"PercentIsKept", "40%", 40, "%"},
    {"PlusSign", "+12 pts", 12, " pts"},
    {"MinusSign", "-7", -7, ""},
    {"SignOnlyFirst", "5-3", 5, "-3"},
    {"TooLongForAnIntIsZero", "99999999999%", 0, "%"},
};

class SplitCountedTextTest : public ::testing::TestWithParam<SplitCase> { };

TEST_P(SplitCountedTextTest, ReadsTheLeadingNumber)
{
    const SplitCase& c = GetParam();
    const CountedText got = SplitCountedText(c.text);
    EXPECT_EQ(got.value, c.value);
    EXPECT_EQ(got.rest, c.rest);
}

INSTANTIATE_TEST_SUITE_P(Motion, SplitCountedTextTest, ::testing::ValuesIn(kSplitCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MotionTest, CountedValueTextSignsOnlyPositives)
{
    EXPECT_EQ(CountedValueText(5, true, "%"), "+5%");
    // Zero gets no plus, and a negative number brings its own minus.
    EXPECT_EQ(CountedValueText(0, true, "%"), "0%");
    EXPECT_EQ(CountedValueText(-3, true, ""), "-3");
    EXPECT_EQ(CountedValueText(5, false, " left"), "5 left");
}

TEST(MotionTest, BarMovesAtConstantSpeedAndStopsOnTheTarget)
{
    bool arrived = false;
    // The speed is a share of the whole distance, here 0.5: 0.8 − 0.5 × 2 × 0.25 = 0.55, with
    // arrival at 1 / speed = 0.5.
    EXPECT_NEAR(BarScaleAt(0.8f, 0.3f, 2, 0.25f, arrived), 0.55f, 1e-6f);
    EXPECT_FALSE(arrived);
    EXPECT_EQ(BarScaleAt(0.8f, 0.3f, 2, 0.5f, arrived), 0.3f);
    EXPECT_TRUE(arrived);
    EXPECT_EQ(BarScaleAt(0.8f, 0.7f, 2, 0.6f, arrived), 0.7f); // past the end
    EXPECT_TRUE(arrived);
    EXPECT_NEAR(BarScaleAt(0.2f, 0.6f, 2, 0.25f, arrived), 0.4f, 1e-6f); // growing
    // The call before left the flag true, so it must also be written while the bar is still
    // moving.
    EXPECT_FALSE(arrived);
}

TEST(MotionTest, MixColorIsLinearAndClamped)
{
    const ui::Color a{0, 0, 0, 1};
    const ui::Color b{1, 0.5f, 0, 0};
    EXPECT_EQ(MixColor(a, b, 0.5f), (ui::Color{0.5f, 0.25f, 0, 0.5f}));
    EXPECT_EQ(MixColor(a, b, 2), b);
    EXPECT_EQ(MixColor(a, b, -1), a);
}

struct FlashCase {
    const char* name;
    int action;
    FlashLook look;
    float seconds;
};

// Right answers last 1.5 (animations on), wrong ones 0.5.
const FlashCase kFlashCases[] = {
    {"UnknownChangesNothing", 5, FlashLook::Unchanged, -1},
    {"NormalAtOnce", 0, FlashLook::Normal, -1},
    {"RightIsLong", 1, FlashLook::Right, 1.5f},
    {"RightPieceIsShort", 2, FlashLook::Right, 0.5f},
    {"LastRightPieceIsShort", 3, FlashLook::Right, 0.5f},
    {"WrongIsShort", 11, FlashLook::Wrong, 0.5f},
    {"WrongInACheckIsLong", 12, FlashLook::Wrong, 1.5f},
    {"WrongPieceIsShort", 13, FlashLook::Wrong, 0.5f},
};

class FlashTest : public ::testing::TestWithParam<FlashCase> { };

TEST_P(FlashTest, ActionChoosesLookAndLength)
{
    const FlashCase& c = GetParam();
    // 1.5 is the long length and 0.5 the short. The look does not decide which applies: actions 1
    // and 2 both look Right, yet 1 gets 1.5 and 2 gets 0.5.
    const Flash f = FlashOf(c.action, 1.5f, 0.5f);
    EXPECT_EQ(f.look, c.look);
    EXPECT_EQ(f.seconds, c.seconds);
}

INSTANTIATE_TEST_SUITE_P(Motion, FlashTest, ::testing::ValuesIn(kFlashCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mirvella::presentation
