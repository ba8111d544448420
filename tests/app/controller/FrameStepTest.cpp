/*
 * Checks the decisions behind a frame as plain functions, without building a Main: what the back
 * key does, which frame rate to ask for, which handler belongs to a state code and whether the
 * screen size changed. The first two run from tables of inputs and expected results. The handler
 * tests scan a whole range of codes, so an extra entry fails as surely as a lost one.
 */
#include "app/controller/FrameStep.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/controller/StateTable.h"

namespace mirvella::controller {
namespace {

struct BackCase {
    const char* name;
    // The values are state, open menu, open message and level, in that order: {125, 0, 0, 991} is
    // the mode list of level 991.
    BackKeyInput in;
    // An empty initialiser means the key does nothing; nextState is nonzero just in the rows with
    // GoToState.
    BackKeyResult expected;
};

// A message takes precedence over a menu, and a menu over the state. With a menu open, state 59
// ignores the key and 60 closes the menu. Without one, 94 and 100 ignore it while 95 and 99 send
// the app away, which pins both ends of the section list's range. Level 991 skips the level list
// and returns from 125 to 100 instead of 110.
const BackCase kBackCases[] = {
    {"AnOpenMessageSwallowsTheKey", {95, 0, 1, 0}, {}},
    {"AMessageOverAMenuSwallowsTheKey", {105, 100, 1, 0}, {}},
    {"TheFirstRunLanguageMenuCannotBeLeft", {35, 120, 0, 0}, {}},
    {"AMenuJustBelowTheSyncStatesStays", {59, 100, 0, 0}, {}},
    {"AMenuFromTheSyncStatesOnCloses", {60, 100, 0, 0}, {BackEffect::CloseMenu, 0}},
    {"AMenuOverALessonCloses", {135, 130, 0, 0}, {BackEffect::CloseMenu, 0}},
    {"TheIntroIgnoresTheKey", {5, 0, 0, 0}, {}},
    {"TheSectionListStartCodeIgnoresTheKey", {94, 0, 0, 0}, {}},
    {"TheSectionListSendsTheAppAway", {95, 0, 0, 0}, {BackEffect::ToBackground, 0}},
    {"TheSectionListsLastCodeSendsTheAppAway", {99, 0, 0, 0}, {BackEffect::ToBackground, 0}},
    {"ThePartListStartCodeIgnoresTheKey", {100, 0, 0, 0}, {}},
    {"ThePartListReturnsToTheSections", {105, 0, 0, 0}, {BackEffect::GoToState, 90}},
    {"TheLevelListReturnsToTheParts", {115, 0, 0, 0}, {BackEffect::GoToState, 100}},
    {"TheModeListReturnsToTheLevels", {125, 0, 0, 0}, {BackEffect::GoToState, 110}},
    {"TheFavouritesModeListReturnsToTheParts", {125, 0, 0, 991}, {BackEffect::GoToState, 100}},
    {"TheLastModeListCodeReturnsToTheLevels", {129, 0, 0, 3}, {BackEffect::GoToState, 110}},
    {"ALessonAsksWhetherToLeave", {135, 0, 0, 0}, {BackEffect::AskLeaveLesson, 0}},
    {"AnAnsweredLessonAsksWhetherToLeave", {136, 0, 0, 0}, {BackEffect::AskLeaveLesson, 0}},
    {"ALessonThatDidNotStartHasItsMessage", {133, 0, 1, 0}, {}},
    {"TheLoadingLessonIgnoresTheKey", {132, 0, 0, 0}, {}},
    {"TheResultScreenContinues", {145, 0, 0, 0}, {BackEffect::ContinueFromResult, 0}},
    {"ADownloadIgnoresTheKey", {45, 0, 0, 0}, {}},
    {"TheDownloadErrorIgnoresTheKey", {49, 0, 0, 0}, {}},
};

class BackKeyTest : public ::testing::TestWithParam<BackCase> { };

TEST_P(BackKeyTest, MatchesTable)
{
    const BackCase& c = GetParam();
    const BackKeyResult result = BackKeyAction(c.in);
    // The casts let a failed comparison print the effects as numbers.
    EXPECT_EQ(static_cast<int>(result.effect), static_cast<int>(c.expected.effect));
    EXPECT_EQ(result.nextState, c.expected.nextState);
}

INSTANTIATE_TEST_SUITE_P(FrameStep, BackKeyTest, ::testing::ValuesIn(kBackCases),
    [](const auto& info) { return std::string(info.param.name); });

struct RateCase {
    const char* name;
    float gameTime;
    float boostTime;
    int expected;
};

// 2.4999998f is the float just below 2.5, so the first row passes the boost by the smallest
// possible step and gets 31. Equal times still give 61.
const RateCase kRateCases[] = {
    {"PastTheBoostIsIdle", 2.5f, 2.4999998f, 31},
    {"NothingEverMovedAtStartIsFast", 0.0f, 0.0f, 61},
    {"GameTimeEqualToBoostTimeIsStillFast", 2.5f, 2.5f, 61},
    {"BeforeTheBoostEndsIsFast", 1.0f, 2.5f, 61},
};

class FrameRateTest : public ::testing::TestWithParam<RateCase> { };

TEST_P(FrameRateTest, MatchesTable)
{
    const RateCase& c = GetParam();
    EXPECT_EQ(TargetFrameRate(c.gameTime, c.boostTime), c.expected);
}

INSTANTIATE_TEST_SUITE_P(FrameStep, FrameRateTest, ::testing::ValuesIn(kRateCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StateTableTest, EveryStartCodeHasOneStartHandlerAndNothingElseHasOne)
{
    const std::set<int> startCodes{0, 30, 40, 50, 60, 90, 100, 110, 120, 130, 140};
    // Codes on both sides of the used range are scanned too, so a lookup that runs past its table
    // would show up.
    for (int code = -1; code <= 150; ++code)
        EXPECT_EQ(StartHandler(code) != nullptr, startCodes.count(code) == 1) << "code " << code;
}

TEST(StateTableTest, RunningHandlersCoverTheRunningCodesOnly)
{
    // This set shares no code with the start codes above, so no state has both kinds of handler.
    const std::set<int> running{5, 6, 7, 35, 45, 55, 65, 66, 95, 105, 115, 125, 132, 135, 136, 145};
    for (int code = -1; code <= 150; ++code)
        EXPECT_EQ(RunningHandler(code) != nullptr, running.count(code) == 1) << "code " << code;
    // A non-null result does not tell which handler it is, so codes that share one are compared by
    // address.
    EXPECT_EQ(RunningHandler(5), &Main::GameIntro);
    EXPECT_EQ(RunningHandler(7), &Main::GameIntro);
    EXPECT_EQ(RunningHandler(66), &Main::GameSync);
    EXPECT_EQ(RunningHandler(136), &Main::GamePlay);
}

TEST(ScreenSizeTest, EitherSideThatChangedCounts)
{
    EXPECT_FALSE(ScreenSizeDiffers(540.0f, 960.0f, 540, 960));
    EXPECT_TRUE(ScreenSizeDiffers(540.0f, 960.0f, 541, 960));
    EXPECT_TRUE(ScreenSizeDiffers(540.0f, 960.0f, 540, 959));
    // A rotated screen counts as changed although its area is the same.
    EXPECT_TRUE(ScreenSizeDiffers(540.0f, 960.0f, 960, 540));
}

} // namespace
} // namespace mirvella::controller
