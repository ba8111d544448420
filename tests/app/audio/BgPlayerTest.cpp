/*
 * Exercises the device-facing calls Main offers through bgplayerscript: the rotation setting,
 * moving the app to the background, and the identity and path queries. SetUp prepares the
 * directory, the language files and the app id before Open, and the tests then question the Main
 * it made. A host is attached by hand in the one test that needs it.
 */
#include "app/audio/BgPlayer.h"

#include <gtest/gtest.h>

#include "platform/host/HeadlessHost.h"
#include "tests/app/controller/MainFixture.h"

namespace mirvella::testing {
namespace {

class BgPlayerTest : public MainTest {
protected:
    void SetUp() override
    {
        dir = MakeTempDir();
        WriteLanguages(dir / "resources", 1);
        appId = "org.example.learner";
        Open();
    }
};

TEST_F(BgPlayerTest, AutoRotationIsOnUntilTheSettingTurnsItOff)
{
    EXPECT_EQ(main->bgplayerscript.GetAutorotateSettings(), 1);
    main->bgplayerscript.SetAutorotate(false);
    EXPECT_EQ(main->bgplayerscript.GetAutorotateSettings(), 0);
}

TEST_F(BgPlayerTest, TaskToBackSendsTheAppToTheBackgroundWithoutEndingIt)
{
    main->bgplayerscript.TaskToBack(); // no host yet: nothing happens
    host::HeadlessHost host;
    main->platform.host = &host;
    main->bgplayerscript.TaskToBack();
    EXPECT_EQ(host.BackgroundRequests(), 1);
    EXPECT_TRUE(host.IsInBackground());
    EXPECT_TRUE(host.AdvanceFrame().paused);
    // The host is a local and dies with this test body, while main belongs to the fixture, so the
    // pointer must not outlive it.
    main->platform.host = nullptr;
}

TEST_F(BgPlayerTest, AnswersTheDeviceQueriesFromThePhraseService)
{
    EXPECT_EQ(main->bgplayerscript.GetAppID(), "org.example.learner");
    EXPECT_EQ(main->bgplayerscript.GetAppName(), "Mirvella");
    EXPECT_EQ(main->bgplayerscript.GetDataPath(), (dir / "data").string() + "/");
}

} // namespace
} // namespace mirvella::testing
