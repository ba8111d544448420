/*
 * Checks the calculations behind the result screen without building any view. Lesson results go in
 * as plain values and come out as the totals to show, the number of levels unlocked, and the text
 * with the right form for that number. The unlock counts are taken from the real size tables of
 * the app, so a change to those tables also changes what is expected here.
 */
#include "app/learning/ResultScreen.h"

#include <gtest/gtest.h>

#include <string>

#include "app/controller/Constants.h"

namespace mirvella::learning {
namespace {

// Hand-computed totals of finished lessons: what the result screen starts from and counts to.
struct TotalsCase {
    const char* name;
    ResultInput in;
    ResultTotals expected;
};

using B = ResultBody;

// Percentages are cut, not rounded: 37 of 40 is 92.5 and gives 92. In a star check the sixth input
// packs listening questions * 1000 + right ones, so 12009 is 12 and 9, which leaves 28 text
// questions with 21 right. With 20005 in a lesson of ten, the 20 are limited to 10 and the
// negative text counts become 0.
const TotalsCase kTotalsCases[] = {
    // Unlock check, 40 questions: 37 right is 92 % and passed, 35 right 87 % and failed.
    {"UnlockCheckThirtySevenOfFortyPasses", {10, 3, 40, {0, 0, 37, 1}, 0, 0, 0},
        {B::State, 0, 92, true, true, 0, 0, 0, 0, 0, 0}},
    {"UnlockCheckThirtyFiveOfFortyFails", {10, 3, 40, {0, 0, 35, 0}, 0, 0, 0},
        {B::State, 0, 87, false, true, 0, 0, 0, 0, 0, 0}},
    {"CheckWithoutQuestionsShowsZero", {10, 3, 0, {0, 0, 0, 0}, 0, 0, 0},
        {B::State, 0, 0, false, true, 0, 0, 0, 0, 0, 0}},
    // Star check: 40 questions, 12 listening of which 9 right, 30 right in all: 75 %, silver.
    {"StarCheckSilver", {20, 2, 40, {0, 0, 30, 2}, 0, 12009, 0},
        {B::Statistics, 0, 75, false, true, 0, 0, 28, 12, 21, 9}},
    {"StarCheckGoldPlaysTheSound", {20, 2, 40, {0, 0, 38, 1}, 0, 10010, 0},
        {B::Statistics, 0, 95, true, true, 0, 0, 30, 10, 28, 10}},
    {"StarCheckCountsOutsideTheLessonBecomeZero", {20, 2, 10, {0, 0, 3, 0}, 0, 20005, 0},
        {B::Statistics, 0, 30, false, true, 0, 0, 0, 10, 0, 5}},
    {"StarCheckRightAnswersAboveTheQuestionsBecomeZero", {20, 2, 10, {0, 0, 25, 0}, 0, 2, 0},
        {B::Statistics, 0, 250, false, true, 0, 0, 10, 0, 0, 2}},
    // Ordinary lessons: the level's total before and after.
    {"LevelFromNinetySixToFullCompletes", {1, 3, 8, {0, 0, 96, 1}, 5, 3, 100},
        {B::Details, 96, 100, true, true, 5, 3, 0, 0, 0, 0}},
    {"LevelFromSixtyToSeventyFiveGoesOn", {2, 3, 8, {0, 0, 60, 1}, 2, 6, 75},
        {B::Details, 60, 75, false, false, 2, 6, 0, 0, 0, 0}},
    {"LevelAlreadyFullPlaysNoSound", {4, 3, 8, {0, 0, 100, 2}, 8, 0, 100},
        {B::Details, 100, 100, false, true, 8, 0, 0, 0, 0, 0}},
    {"LevelJustShortOfFullGoesOn", {3, 3, 8, {0, 0, 90, 1}, 8, 0, 99},
        {B::Details, 90, 99, false, false, 8, 0, 0, 0, 0, 0}},
    // The favourites always return to the mode list, even when full.
    {"FavouritesReachingFullReturnsToTheModes", {1, kFavouritesLevel, 8, {0, 0, 98, 0}, 4, 4, 100},
        {B::Details, 98, 100, true, false, 4, 4, 0, 0, 0, 0}},
};

class ResultTotalsTest : public ::testing::TestWithParam<TotalsCase> { };

TEST_P(ResultTotalsTest, MatchesTheHandComputedValues)
{
    const TotalsCase& c = GetParam();
    EXPECT_EQ(ComputeResultTotals(c.in), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Results, ResultTotalsTest, ::testing::ValuesIn(kTotalsCases),
    [](const auto& info) { return std::string(info.param.name); });

struct CountCase {
    const char* name;
    int section;
    int segment;
    int expected;
};

// Counting restarts with each part. In section 0 the first segment gives 4 levels and the second
// completes the part at 10, then the third starts again with 6 and the fourth reaches 12. Segment
// 40 is one past the last and gives 0, as a negative one does.
const CountCase kCountCases[] = {
    {"NegativeSegmentIsNone", 0, -1, 0},
    {"SegmentPastTheRowIsNone", 0, 40, 0},
    {"FirstSegmentCountsFromTheStart", 0, 0, 4},
    {"FirstPartsEndCountsTheWholePart", 0, 1, 10},
    {"MiddleOfThePartCountsItsFirstSegment", 0, 2, 6},
    {"SecondPartsEnd", 0, 3, 12},
    {"LastSegmentOfTheSection", 0, 39, 20},
    {"SectionOnesSecondPartMiddle", 1, 2, 4},
    {"SectionOnesThirdPartEnd", 1, 3, 10},
};

class UnlockedCountTest : public ::testing::TestWithParam<CountCase> { };

TEST_P(UnlockedCountTest, CountsFromThePartsFirstLevel)
{
    // The section selects matching rows from both tables; the part sizes and segment sizes must
    // belong to the same section for the count to mean anything.
    const CountCase& c = GetParam();
    EXPECT_EQ(UnlockedLevelCount(gamePartSizeArray[static_cast<size_t>(c.section)],
                  gameSegmentSizeArray[static_cast<size_t>(c.section)], c.segment),
        c.expected);
}

INSTANTIATE_TEST_SUITE_P(Results, UnlockedCountTest, ::testing::ValuesIn(kCountCases),
    [](const auto& info) { return std::string(info.param.name); });

struct TextCase {
    const char* name;
    const char* text;
    int n;
    const char* expected;
};

// The second form is for numbers like 4 and 22. The last digit alone does not decide: 12, 14 and
// 112 end in 2 or 4 but take the first form, so the last two digits matter as well. A text without
// "|" has a single form, and each "#" in it is filled in.
const TextCase kTextCases[] = {
    {"TwelveTakesTheFirstForm", "one # a|two # b", 12, "one 12 a"},
    {"FourteenTakesTheFirstForm", "one # a|two # b", 14, "one 14 a"},
    {"OneHundredTwelveTakesTheFirstForm", "one # a|two # b", 112, "one 112 a"},
    {"TwentyTwoTakesTheSecondForm", "one # a|two # b", 22, "two 22 b"},
    {"FourTakesTheSecondForm", "one # a|two # b", 4, "two 4 b"},
    {"FiveTakesTheFirstForm", "one # a|two # b", 5, "one 5 a"},
    {"OneTakesTheFirstForm", "one # a|two # b", 1, "one 1 a"},
    {"WithoutFormsEveryHashIsReplaced", "# of #", 7, "7 of 7"},
};

class LevelCountTextTest : public ::testing::TestWithParam<TextCase> { };

TEST_P(LevelCountTextTest, ChoosesTheFormAndFillsTheNumber)
{
    const TextCase& c = GetParam();
    EXPECT_EQ(LevelCountText(c.text, c.n), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Results, LevelCountTextTest, ::testing::ValuesIn(kTextCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mirvella::learning
