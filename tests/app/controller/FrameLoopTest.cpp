/*
 * Runs whole frames with both a host and a scene attached and checks what crosses the frame's
 * edges: stored settings, the canvas size, touches and clock values. Input is placed on the host
 * first, and the next Frame call carries it into Main and the scene.
 */
#include "app/controller/FrameLoop.h"

#include <gtest/gtest.h>

#include "platform/store/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Node.h"
#include "platform/ui/Scene.h"
#include "tests/app/controller/ControllerFixture.h"

namespace mirvella::testing {
namespace {

// The frame loop with a scene wired in, as the desktop program runs it.
class FrameLoopTest : public ControllerTest {
protected:
    void SetUp() override
    {
        // The base SetUp comes first because it opens the Main that the scene is wired into.
        ControllerTest::SetUp();
        main->platform.scene = &scene;
    }

    ui::Scene scene{540, 960};
};

TEST_F(FrameLoopTest, TheFramesWritesAreDurableWhenItEnds)
{
    host.SetSystemLanguage("es");
    Started();
    Frame();
    main->IntroActionOk();
    ASSERT_TRUE(RunUntil(30));
    Frame(); // the setup stores the chosen languages
    std::string error;
    // A second connection opens the file while the first is still in use, so the values must
    // already be written and not wait for closing. The default of -1 tells a missing key from
    // language 0.
    auto second = store::Preferences::Open(dir / "prefs.sqlite", error);
    ASSERT_TRUE(second) << error;
    EXPECT_EQ(second->ReadInt("0_src", -1), 2);
    EXPECT_EQ(second->ReadInt("0_dest", -1), 0);
}

TEST_F(FrameLoopTest, TheCanvasTakesTheNewScreenSizeAndTheAppSeesIt)
{
    Started();
    Frame();
    host.SetScreenSize(960, 540);
    Frame();
    EXPECT_EQ(scene.Width(), 960);
    EXPECT_EQ(scene.Height(), 540);
    EXPECT_EQ(main->liveScreenWidth, 960);
    EXPECT_EQ(main->liveScreenHeight, 540);
}

TEST_F(FrameLoopTest, ATapReachesTheNodeTreeAfterTheFrameStep)
{
    Started();
    int clicks = 0;
    int stateAtClick = -1;
    ui::Node& button = scene.Root().AddChild("Ok");
    button.SetSize({100, 100});
    button.AddButton().AddListener([&] {
        ++clicks;
        stateAtClick = main->state;
    });
    Frame(); // the intro's start handler: state 5
    // This is the centre of the 540 by 960 canvas, where the button lies.
    host.TouchDown(270, 480);
    Frame();
    host.TouchUp();
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(stateAtClick, 5);
    EXPECT_EQ(main->touch.up, true);
    EXPECT_FLOAT_EQ(main->touch.x, 270.0f);
}

TEST_F(FrameLoopTest, ClocksComeFromTheHost)
{
    Started();
    Frame(0.5f);
    Frame(0.25f);
    EXPECT_FLOAT_EQ(main->frameTime, 0.25f);
    // The start time adds up the frames, 0.5 + 0.25, while frameTime keeps just the latest one.
    EXPECT_DOUBLE_EQ(main->realTimeSinceStart, 0.75);
    EXPECT_EQ(main->wallClockUtc, host::HeadlessHost::kDefaultWallClock);
}

} // namespace
} // namespace mirvella::testing
