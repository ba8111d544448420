// The headless host's virtual clock and screen, and the rule that every injected event shows up
// in exactly one frame.
#include "platform/host/HeadlessHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mirvella::host {
namespace {

TEST(HeadlessHostTest, FramesAdvanceTheVirtualClockAndTheWallClock)
{
    HeadlessHost host;
    host.SetWallClock(1000);
    FrameInput first = host.AdvanceFrame(0.75f);
    FrameInput second = host.AdvanceFrame(0.5f);
    EXPECT_FLOAT_EQ(first.frameTime, 0.75f);
    // 0.75 and 0.5 have exact binary forms, so their sum of 1.25 can be compared without rounding
    // trouble.
    EXPECT_DOUBLE_EQ(first.realTime, 0.75);
    // The wall clock shows whole seconds but keeps the fraction: 1000.75 reads as 1000, and
    // another 0.5 makes 1001.25, which reads as 1001. Dropping the fraction at each frame would
    // leave it at 1000.
    EXPECT_EQ(first.wallClock, 1000);
    EXPECT_FLOAT_EQ(second.frameTime, 0.5f);
    EXPECT_DOUBLE_EQ(second.realTime, 1.25);
    EXPECT_EQ(second.wallClock, 1001);
    EXPECT_EQ(host.FrameCount(), 2);
}

TEST(HeadlessHostTest, NegativeAndNanFrameLengthsCountAsNothing)
{
    HeadlessHost host;
    EXPECT_FLOAT_EQ(host.AdvanceFrame(-1.0f).frameTime, 0.0f);
    // NaN compares false with every number, so a test for lengths below zero would not catch it by
    // itself.
    EXPECT_FLOAT_EQ(host.AdvanceFrame(std::nanf("")).frameTime, 0.0f);
    // A single NaN added to the clock would make every later time NaN as well.
    EXPECT_DOUBLE_EQ(host.RealTime(), 0.0);
}

TEST(HeadlessHostTest, DefaultFrameLengthFollowsTheTargetRate)
{
    HeadlessHost host;
    host.SetTargetFrameRate(61);
    // Without an argument the frame lasts one second divided by the target rate, here about 0.0164
    // s, and about 0.0323 s after the change to 31.
    EXPECT_NEAR(host.AdvanceFrame().frameTime, 1.0f / 61.0f, 1e-7);
    host.SetTargetFrameRate(31);
    EXPECT_NEAR(host.AdvanceFrame().frameTime, 1.0f / 31.0f, 1e-7);
    EXPECT_EQ(host.TargetFrameRate(), 31);
    EXPECT_EQ(host.FrameRateRequests(), 2);
}

TEST(HeadlessHostTest, FrameRatesBelowOneBecomeOne)
{
    HeadlessHost host;
    host.SetTargetFrameRate(0);
    // The default frame length is one divided by this rate, so a rate of zero would have no usable
    // length.
    EXPECT_EQ(host.TargetFrameRate(), 1);
    host.SetTargetFrameRate(-30);
    EXPECT_EQ(host.TargetFrameRate(), 1);
}

TEST(HeadlessHostTest, TouchDownHeldAndUpEachAppearInTheirFrame)
{
    HeadlessHost host;
    host.TouchDown(10.0f, 20.0f);
    FrameInput down = host.AdvanceFrame(0.1f);
    EXPECT_TRUE(down.touchDown);
    // The frame of the press counts as held too, so code that looks only at touchHeld does not
    // miss it.
    EXPECT_TRUE(down.touchHeld);
    EXPECT_FALSE(down.touchUp);
    EXPECT_FLOAT_EQ(down.touchX, 10.0f);
    EXPECT_FLOAT_EQ(down.touchY, 20.0f);

    host.TouchMove(30.0f, 40.0f);
    FrameInput held = host.AdvanceFrame(0.1f);
    // touchDown marks the moment of the press and lasts one frame, while touchHeld stays on until
    // the release.
    EXPECT_FALSE(held.touchDown);
    EXPECT_TRUE(held.touchHeld);
    EXPECT_FLOAT_EQ(held.touchX, 30.0f);

    host.TouchUp();
    FrameInput up = host.AdvanceFrame(0.1f);
    EXPECT_TRUE(up.touchUp);
    EXPECT_FALSE(up.touchHeld);
    // TouchUp takes no position, so the release is reported where the last move left the finger.
    EXPECT_FLOAT_EQ(up.touchX, 30.0f);
    EXPECT_FLOAT_EQ(up.touchY, 40.0f);

    // With no new event the release is gone again, which leaves all three flags off.
    FrameInput after = host.AdvanceFrame(0.1f);
    EXPECT_FALSE(after.touchDown);
    EXPECT_FALSE(after.touchUp);
    EXPECT_FALSE(after.touchHeld);
}

// One frame carrying both the press and the release would hide the order of the two. The host
// therefore holds the release back for the following frame, and a quick tap takes two frames to
// deliver.
TEST(HeadlessHostTest, PressAndReleaseBetweenTwoFramesAreSplitOverTwoFrames)
{
    HeadlessHost host;
    host.TouchDown(5.0f, 5.0f);
    host.TouchUp();
    FrameInput first = host.AdvanceFrame(0.1f);
    FrameInput second = host.AdvanceFrame(0.1f);
    EXPECT_TRUE(first.touchDown);
    EXPECT_FALSE(first.touchUp);
    EXPECT_FALSE(second.touchDown);
    EXPECT_TRUE(second.touchUp);
    EXPECT_FALSE(second.touchHeld);
}

TEST(HeadlessHostTest, ReleaseWithoutPressReportsNoUp)
{
    HeadlessHost host;
    // No finger is down, so the call is dropped; otherwise a frame would report the end of a touch
    // that had no beginning.
    host.TouchUp();
    EXPECT_FALSE(host.AdvanceFrame(0.1f).touchUp);
}

TEST(HeadlessHostTest, BackKeyTextAndKeysAppearInOneFrameOnly)
{
    HeadlessHost host;
    host.PressBack();
    host.TypeText("Añ");
    host.TypeText("b");
    host.PressKey({ui::Key::Backspace, false});
    host.Wheel(1.5f);
    FrameInput first = host.AdvanceFrame(0.1f);
    EXPECT_TRUE(first.backDown);
    // Text from several calls within one frame is joined in the order of the calls, and the
    // two-byte ñ comes through whole.
    EXPECT_EQ(first.text, "Añb");
    ASSERT_EQ(first.keys.size(), 1u);
    EXPECT_EQ(first.keys[0].key, ui::Key::Backspace);
    EXPECT_FLOAT_EQ(first.wheel, 1.5f);

    // Nothing was injected since the last frame, so whatever that frame delivered must have been
    // cleared.
    FrameInput second = host.AdvanceFrame(0.1f);
    EXPECT_FALSE(second.backDown);
    EXPECT_TRUE(second.text.empty());
    EXPECT_TRUE(second.keys.empty());
    EXPECT_FLOAT_EQ(second.wheel, 0.0f);
}

TEST(HeadlessHostTest, ResizeShowsFromTheNextFrameOn)
{
    HeadlessHost host(540, 960);
    FrameInput before = host.AdvanceFrame(0.1f);
    host.SetScreenSize(960, 540);
    // Each frame carries its own copy of the size, so the earlier one still says 540 by 960 after
    // the change.
    FrameInput after = host.AdvanceFrame(0.1f);
    EXPECT_EQ(before.screenWidth, 540);
    EXPECT_EQ(before.screenHeight, 960);
    EXPECT_EQ(after.screenWidth, 960);
    EXPECT_EQ(after.screenHeight, 540);
}

TEST(HeadlessHostTest, PauseAndResumeEachReportOnceWithFocus)
{
    HeadlessHost host;
    host.Pause();
    host.Pause(); // already in the background: no second event
    FrameInput paused = host.AdvanceFrame(0.1f);
    EXPECT_TRUE(paused.paused);
    EXPECT_TRUE(paused.focusLost);
    EXPECT_FALSE(paused.resumed);
    // paused is an event for one frame, whereas IsInBackground is the lasting state and stays true
    // until Resume.
    EXPECT_FALSE(host.AdvanceFrame(0.1f).paused);
    EXPECT_TRUE(host.IsInBackground());

    host.Resume();
    FrameInput resumed = host.AdvanceFrame(0.1f);
    EXPECT_TRUE(resumed.resumed);
    EXPECT_TRUE(resumed.focusGained);
    EXPECT_FALSE(resumed.paused);
    EXPECT_FALSE(host.IsInBackground());
}

TEST(HeadlessHostTest, ResumeWhileInFrontReportsNothing)
{
    HeadlessHost host;
    // A new host starts in front, so there is no change to report.
    host.Resume();
    FrameInput frame = host.AdvanceFrame(0.1f);
    EXPECT_FALSE(frame.resumed);
    EXPECT_FALSE(frame.focusGained);
}

TEST(HeadlessHostTest, SendToBackgroundIsRecordedAndPausesTheApp)
{
    HeadlessHost host;
    host.SendToBackground();
    EXPECT_EQ(host.BackgroundRequests(), 1);
    // The request has the same effect as Pause: the next frame tells the app that it was paused.
    EXPECT_TRUE(host.AdvanceFrame(0.1f).paused);
}

TEST(HeadlessHostTest, RecordsOrientationsAutoRotationAndKeepsTheClipboard)
{
    HeadlessHost host;
    Orientations all{true, true, true, true};
    host.SetAllowedOrientations(all);
    host.SetAutoRotation(true);
    EXPECT_EQ(host.AllowedOrientations(), all);
    EXPECT_TRUE(host.AutoRotation());
    host.GetClipboard().SetText("copied");
    EXPECT_EQ(host.GetClipboard().GetText(), "copied");
}

TEST(HeadlessHostTest, ReportsTheLanguageItWasGivenAndTheBuildVersion)
{
    HeadlessHost host;
    // The language is "en" until a test sets another, so results do not depend on the machine's
    // own locale.
    EXPECT_EQ(host.SystemLanguage(), "en");
    host.SetSystemLanguage("es");
    EXPECT_EQ(host.SystemLanguage(), "es");
    // Only the presence of a version is checked, so a new version number does not break the test.
    EXPECT_FALSE(host.AppVersion().empty());
}

} // namespace
} // namespace mirvella::host
