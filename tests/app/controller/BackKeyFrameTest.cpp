#include <gtest/gtest.h>

#include <string>

#include "tests/app/controller/ControllerFixture.h"

namespace mirvella::testing {
namespace {

// The back key as whole frames see it: what it does, and that the screen's own handler (which
// adds the frame time to gameTime) does not also run in the frame in which it went down.
struct BackFrameCase {
    const char* name;
    int state;
    int stateMenu;
    int gameLevel;
    int gameMode;
    int expectedState;
    int expectedMenu;
    int trips; // times the app was sent to the background
    bool asksToLeave;
};

const BackFrameCase kBackFrameCases[] = {
    {"LanguageMenuStays", 35, 120, 0, 0, 35, 120, 0, false},
    {"SectionListGoesToTheBackground", 95, 0, 0, 0, 95, 0, 1, false},
    {"PartListReturnsToTheSections", 105, 0, 0, 0, 90, 0, 0, false},
    {"LevelListReturnsToTheParts", 115, 0, 0, 0, 100, 0, 0, false},
    {"ModeListReturnsToTheLevels", 125, 0, 7, 0, 110, 0, 0, false},
    {"FavouritesModeListReturnsToTheParts", 125, 0, 991, 0, 100, 0, 0, false},
    {"MenuOverThePartListCloses", 105, 100, 0, 0, 105, 0, 0, false},
    {"LessonAsksToLeave", 135, 0, 0, 1, 135, 0, 0, true},
};

class BackKeyFrameTest : public ControllerTest,
                         public ::testing::WithParamInterface<BackFrameCase> { };

TEST_P(BackKeyFrameTest, ActsInsteadOfTheScreensHandler)
{
    const BackFrameCase& c = GetParam();
    Started();
    main->state = c.state;
    if (c.stateMenu != 0)
        main->MenuOpen(c.stateMenu, true); // a panel on the stack for the back key to close
    main->gameLevel = c.gameLevel;
    main->gameMode = c.gameMode;
    host.PressBack();
    Frame(0.2f);
    EXPECT_EQ(main->state, c.expectedState);
    EXPECT_EQ(main->stateMenu, c.expectedMenu);
    EXPECT_EQ(host.BackgroundRequests(), c.trips);
    EXPECT_EQ(main->stateMessage, c.asksToLeave ? 1 : 0);
    EXPECT_EQ(main->gameTime, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(BackKey, BackKeyFrameTest, ::testing::ValuesIn(kBackFrameCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerTest, WithoutTheBackKeyTheListScreensHandlerRuns)
{
    Started();
    main->state = 95;
    Frame(0.2f);
    EXPECT_FLOAT_EQ(main->gameTime, 0.2f);
    host.PressBack();
    Frame(0.2f);
    EXPECT_FLOAT_EQ(main->gameTime, 0.2f);
    EXPECT_TRUE(host.IsInBackground());
    Frame(0.2f);
    EXPECT_FLOAT_EQ(main->gameTime, 0.4f); // the app was not ended: it runs on
}

TEST_F(ControllerTest, AnOpenMessageSwallowsTheBackKeyAndResetsTheSwipe)
{
    Started();
    main->state = 135;
    main->GameBreak();
    main->swipeState = 21;
    host.PressBack();
    Frame();
    EXPECT_EQ(main->stateMessage, 1);
    EXPECT_EQ(main->swipeState, 0);
    EXPECT_EQ(main->state, 135);
}

TEST_F(ControllerTest, FocusAllowsEveryOrientationWhenTheDeviceRotates)
{
    Started();
    host.GainFocus();
    Frame();
    EXPECT_EQ(host.AllowedOrientations(), (host::Orientations{true, true, true, true}));
    EXPECT_TRUE(host.AutoRotation());
}

TEST_F(ControllerTest, FocusWithRotationOffKeepsThePresentOrientation)
{
    Started();
    main->bgplayerscript.SetAutorotate(false);
    host.SetScreenSize(960, 540);
    host.GainFocus();
    Frame();
    EXPECT_EQ(host.AllowedOrientations(), (host::Orientations{false, false, true, false}));
    host.SetScreenSize(540, 960);
    host.GainFocus();
    Frame();
    EXPECT_EQ(host.AllowedOrientations(), (host::Orientations{true, false, false, false}));
}

struct PauseCase {
    const char* name;
    int serviceState;
    bool resumeToo;
    int expectedServiceState;
    int expectedState; // after the next frame's start handler when 120 was written
    bool serviceKept;
};

const PauseCase kPauseCases[] = {
    {"PauseWithoutThePlayerChangesNothing", 0, false, 0, 95, true},
    {"PauseWithThePlayerHandsItOver", 1, false, 2, 125, true},
    {"PauseInTheBackgroundAlreadyChangesNothing", 2, false, 2, 95, true},
    {"ResumeWithoutThePlayerChangesNothing", 0, true, 0, 95, true},
    {"ResumeStopsAHandedOverPlayer", 1, true, 0, 125, false},
};

class PauseTest : public ControllerTest, public ::testing::WithParamInterface<PauseCase> { };

TEST_P(PauseTest, FollowsTheBackgroundPlayer)
{
    const PauseCase& c = GetParam();
    Started();
    main->state = 95;
    main->serviceState = c.serviceState;
    prefs->WriteInt("service", 1005);
    host.Pause();
    Frame();
    if (c.resumeToo) {
        host.Resume();
        Frame();
    }
    Frame();
    EXPECT_EQ(main->serviceState, c.expectedServiceState);
    EXPECT_EQ(main->state, c.expectedState);
    EXPECT_EQ(prefs->Exists("service"), c.serviceKept);
}

INSTANTIATE_TEST_SUITE_P(Pause, PauseTest, ::testing::ValuesIn(kPauseCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerTest, ResumingAfterTheRunningPlayerWasInTheBackgroundStopsIt)
{
    Started();
    main->state = 135;
    main->serviceState = 2;
    prefs->WriteInt("service", 1005);
    host.Pause();
    host.Resume();
    Frame(); // paused and resumed in one frame: the hand-over, then the stop
    EXPECT_EQ(main->serviceState, 0);
    EXPECT_EQ(main->state, 125); // the mode list was rebuilt in the same frame
    EXPECT_FALSE(prefs->Exists("service"));
}

} // namespace
} // namespace mirvella::testing
