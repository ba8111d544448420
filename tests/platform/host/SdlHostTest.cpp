// The window host under SDL's offscreen video driver: the window opens, a resize becomes the next
// frame's screen size, and SDL's mouse, key and window events become the app's touch, back key,
// editing keys and pause.
#include "platform/host/SdlHost.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace mirvella::host {
namespace {

// Each test gets a fresh fixture and so its own host. The helpers below only queue synthetic SDL
// events; nothing reaches the host until the test calls PollFrame, which hands back what those
// events amount to as one FrameInput.
class SdlHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last argument, 0, keeps a driver that the environment already names, so the tests
        // can be run on another one from outside. SDL reads the variable when its video part
        // starts, so it has to be set before Open.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SdlHost::Options options;
        options.size = {320, 480};
        options.hidden = true;
        // The accelerated path loads the GL driver, which leaks inside itself under the
        // sanitizers; the window's handling of events is the same with either renderer.
        options.renderer = SdlHost::RendererKind::Software;
        std::string error;
        host = SdlHost::Open(options, error);
        // A fatal failure in SetUp makes GoogleTest skip the test body, which is why the tests use
        // the host without checking it.
        ASSERT_NE(host, nullptr) << error;
        host->PollFrame(); // drain the window's own start-up events
    }

    // A held key is modelled by `repeat`, the flag SDL sets on the key-down events it generates
    // until release. The zeroed event means no modifier keys are down.
    void PushKey(SDL_Keycode key, bool repeat = false)
    {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.windowID = SDL_GetWindowID(host->Window());
        event.key.keysym.sym = key;
        event.key.repeat = repeat ? 1 : 0;
        SDL_PushEvent(&event);
    }

    // The coordinates are SDL's own, counted from the top left corner with y growing downwards;
    // turning y over is left to the host.
    void PushButton(Uint32 type, int x, int y)
    {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = SDL_GetWindowID(host->Window());
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    }

    // Only the message is queued. The window itself is not minimised, covered or unfocused, so
    // these tests cover the host's reaction and not the window system's.
    void PushWindowEvent(Uint8 what)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(host->Window());
        event.window.event = what;
        SDL_PushEvent(&event);
    }

    std::unique_ptr<SdlHost> host;
};

TEST_F(SdlHostTest, OpensAWindowOfTheRequestedSize)
{
    FrameInput frame = host->PollFrame();
    EXPECT_EQ(frame.screenWidth, 320);
    EXPECT_EQ(frame.screenHeight, 480);
    EXPECT_NE(host->Renderer(), nullptr);
}

TEST_F(SdlHostTest, ResizeBecomesTheNextFramesScreenSize)
{
    // No event is pushed by hand here: the very next poll has to show the new size, without a
    // frame of the old one in between.
    SDL_SetWindowSize(host->Window(), 600, 400);
    FrameInput frame = host->PollFrame();
    EXPECT_EQ(frame.screenWidth, 600);
    EXPECT_EQ(frame.screenHeight, 400);
}

TEST_F(SdlHostTest, MouseButtonIsTheTouchCountedFromTheBottom)
{
    PushButton(SDL_MOUSEBUTTONDOWN, 30, 80);
    FrameInput down = host->PollFrame();
    EXPECT_TRUE(down.touchDown);
    EXPECT_TRUE(down.touchHeld);
    EXPECT_FLOAT_EQ(down.touchX, 30.0f);
    EXPECT_FLOAT_EQ(down.touchY, 400.0f); // 480 − 80
    PushButton(SDL_MOUSEBUTTONUP, 30, 80);
    FrameInput up = host->PollFrame();
    // touchUp marks the frame of the release, and touchHeld is already false in that same frame,
    // so the two never overlap here.
    EXPECT_TRUE(up.touchUp);
    EXPECT_FALSE(up.touchHeld);
}

TEST_F(SdlHostTest, AClickWithinOneFrameComesAsPressThenRelease)
{
    PushButton(SDL_MOUSEBUTTONDOWN, 10, 10);
    PushButton(SDL_MOUSEBUTTONUP, 10, 10);
    // Both events are waiting at the first poll, yet the release is held back for the second. Code
    // that looks at the touch once a frame therefore still sees a press before its release.
    FrameInput first = host->PollFrame();
    FrameInput second = host->PollFrame();
    EXPECT_TRUE(first.touchDown);
    EXPECT_FALSE(first.touchUp);
    EXPECT_TRUE(second.touchUp);
}

TEST_F(SdlHostTest, EscapeIsTheBackKeyOncePerPress)
{
    PushKey(SDLK_ESCAPE);
    PushKey(SDLK_ESCAPE, true); // the key held down repeats: not another back
    // Both key events are pending at this poll. The second poll then shows that the repeat was
    // dropped and not merely put off to the next frame.
    EXPECT_TRUE(host->PollFrame().backDown);
    EXPECT_FALSE(host->PollFrame().backDown);
}

TEST_F(SdlHostTest, BackspaceIsTheBackKeyOnlyWhileNoFieldHasFocus)
{
    bool fieldHasFocus = false;
    // The query captures the local by reference, so changing the variable later changes the answer
    // without installing a new query.
    host->SetTextFocusQuery([&fieldHasFocus] { return fieldHasFocus; });
    PushKey(SDLK_BACKSPACE);
    FrameInput unfocused = host->PollFrame();
    EXPECT_TRUE(unfocused.backDown);
    EXPECT_TRUE(unfocused.keys.empty());

    fieldHasFocus = true;
    PushKey(SDLK_BACKSPACE);
    FrameInput focused = host->PollFrame();
    EXPECT_FALSE(focused.backDown);
    // The size is asserted first because the next line indexes the list. One backspace has to end
    // up in one place: as backDown with no keys, or as a key with no backDown.
    ASSERT_EQ(focused.keys.size(), 1u);
    EXPECT_EQ(focused.keys[0].key, ui::Key::Backspace);
}

TEST_F(SdlHostTest, MinimiseAndRestoreArePauseAndResume)
{
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    FrameInput paused = host->PollFrame();
    EXPECT_TRUE(paused.paused);
    // `paused` reports the change in one frame, while IsMinimised keeps the state until the
    // restore event has been polled.
    EXPECT_TRUE(host->IsMinimised());
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    FrameInput resumed = host->PollFrame();
    EXPECT_TRUE(resumed.resumed);
    EXPECT_FALSE(host->IsMinimised());
}

TEST_F(SdlHostTest, WindowFocusIsFocus)
{
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_TRUE(host->PollFrame().focusLost);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_TRUE(host->PollFrame().focusGained);
}

TEST_F(SdlHostTest, FrameTimesGrowWithRealTime)
{
    FrameInput first = host->PollFrame();
    SDL_Delay(20);
    FrameInput second = host->PollFrame();
    EXPECT_GT(second.realTime, first.realTime);
    // frameTime is in seconds: the 20 ms delay should give about 0.020, and the bound of 0.015
    // leaves 5 ms for timer granularity.
    EXPECT_GE(second.frameTime, 0.015f);
    EXPECT_GT(second.wallClock, 1700000000); // a plausible UTC clock, not time since start
}

TEST_F(SdlHostTest, RunDrawsAnUnchangedFrameOnlyOnce)
{
    host->SetTargetFrameRate(200);
    int frames = 0;
    int draws = 0;
    // The first callback returns whether to go on: true for counts 1 to 4, false at 5. The last
    // one answers whether the picture is unchanged, and here it always says yes.
    host->Run([&frames](const FrameInput&) { return ++frames < 5; },
        [&draws](SDL_Renderer*) { ++draws; }, [] { return true; });
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(draws, 1); // the first frame, then nothing changed
}

TEST_F(SdlHostTest, RunDrawsAgainWhenTheWindowIsExposed)
{
    host->SetTargetFrameRate(200);
    int frames = 0;
    int draws = 0;
    host->Run(
        [this, &frames](const FrameInput&) {
            // The count is 2 during the third call, well after the first draw. The exposure
            // overrides the "unchanged" answer once, which gives 1 + 1 = 2 draws.
            if (frames == 2)
                PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
            return ++frames < 5;
        },
        [&draws](SDL_Renderer*) { ++draws; }, [] { return true; });
    EXPECT_EQ(draws, 2);
}

TEST_F(SdlHostTest, RunWithoutChangeCheckDrawsEveryFrame)
{
    host->SetTargetFrameRate(200);
    int frames = 0;
    int draws = 0;
    // With the unchanged check left out, each frame that goes on is drawn: the callback returns
    // true, true, true, false.
    host->Run([&frames](const FrameInput&) { return ++frames < 4; },
        [&draws](SDL_Renderer*) { ++draws; });
    EXPECT_EQ(draws, 3); // the last frame asked to stop before it was drawn
}

} // namespace
} // namespace mirvella::host
