/*
 * Drives sounds loaded by name through a player into a mixer, then a mixer through a real output
 * into a file. The fixture tests open no output: they pull samples out of the mixer themselves
 * with Render, so playback moves on only as far as they ask. Failed loads reach the tests through
 * the callback that fills reports, and successful ones through small integer handles that later
 * calls take.
 */
#include "platform/device/SoundPlayer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/device/AudioClip.h"
#include "platform/device/AudioOutput.h"
#include "platform/device/Resources.h"
#include "tests/platform/device/Listening.h"
#include "tests/support/TempDir.h"

namespace mirvella::device {
namespace {

using namespace listening;

const std::filesystem::path kShipped = std::filesystem::path(MIRVELLA_SOURCE_DIR) / "resources";

class SoundPlayerTest : public ::testing::Test {
protected:
    // Reads the file through LoadWavClip rather than the player, so the expected samples come by a
    // separate route. A failed load is recorded as a test failure, and the caller still gets a
    // clip built from no samples instead of a null pointer.
    ClipRef Shipped(const char* name)
    {
        std::string error;
        auto clip = LoadWavClip(kShipped / "Sounds" / (std::string(name) + ".wav"), error);
        EXPECT_TRUE(clip) << error;
        return clip ? std::make_shared<const AudioClip>(*clip) : MakeClip({});
    }

    Resources resources{kShipped};
    Mixer mixer;
    std::vector<std::string> reports;
    // Declared last because it is handed the three members above. Members are destroyed in reverse
    // order, so the player goes first.
    SoundPlayer player{
        5, resources, mixer, [this](const std::string& line) { reports.push_back(line); }};
};

TEST_F(SoundPlayerTest, AMissingOrUnreadableSoundGetsNoHandleAndIsReported)
{
    mirvella::testing::TempDir temp;
    std::filesystem::create_directories(temp.path / "Sounds");
    // Starts with the right four letters but has no valid body, so opening the file works and
    // reading it as a sound does not.
    std::ofstream(temp.path / "Sounds" / "broken.wav") << "RIFF but not really";
    Resources own(temp.path);
    SoundPlayer local(5, own, mixer, [this](const std::string& line) { reports.push_back(line); });
    EXPECT_EQ(local.loadSound("absent"), -1);
    EXPECT_EQ(local.loadSound("broken"), -1);
    EXPECT_EQ(local.loadSound("../Sounds/broken"), -1);
    EXPECT_EQ(reports.size(), 3u);
}

TEST_F(SoundPlayerTest, LoadedSoundsPlayTheirFileAtTheGivenVolume)
{
    int ok = player.loadSound("questionok");
    int fail = player.loadSound("questionfail");
    ASSERT_EQ(ok, 0);
    ASSERT_EQ(fail, 1);
    ClipRef file = Shipped("questionfail");
    // Stops a failed load from passing as a match between two empty sample lists.
    ASSERT_GT(file->samples.size(), 1000u);
    player.playSound(fail, 0.6f);
    // Rendering exactly the length of the clip uses it up, which is why nothing is playing on the
    // next check.
    EXPECT_EQ(Render(mixer, file->samples.size()), Scaled(file->samples, 0.6f));
    EXPECT_FALSE(mixer.IsPlaying(AudioGroup::Effects));
    EXPECT_TRUE(reports.empty());
}

TEST_F(SoundPlayerTest, UnknownAndUnloadedHandlesPlayNothing)
{
    int ok = player.loadSound("questionok");
    player.playSound(-1, 1.0f);
    // The first load gets handle 0, so ok + 1 is the first handle not yet given out.
    player.playSound(ok + 1, 1.0f);
    player.unloadSound(ok);
    player.playSound(ok, 1.0f);
    EXPECT_FALSE(mixer.IsPlaying(AudioGroup::Effects));
}

TEST_F(SoundPlayerTest, PauseResumeAndStopActOnEverySound)
{
    int ok = player.loadSound("questionok");
    int level = player.loadSound("levelok");
    player.playSound(ok, 1.0f);
    player.playSound(level, 1.0f);
    Render(mixer, 100);
    player.pauseAll();
    EXPECT_EQ(Peak(Render(mixer, 1000)), 0);
    player.resumeAll();
    // Sound after the silence shows that pausing held both sounds instead of dropping them.
    EXPECT_GT(Peak(Render(mixer, 1000)), 0);
    player.stopAll();
    EXPECT_FALSE(mixer.IsPlaying(AudioGroup::Effects));
    EXPECT_EQ(Peak(Render(mixer, 1000)), 0);
}

// The whole path to a device: SDL's disk driver writes what it pulls into a file of our own.
TEST(AudioOutputTest, TheDeviceWritesTheMixedSoundFromItsFirstSample)
{
    mirvella::testing::TempDir temp;
    DiskAudio disk(temp.path / "out.raw");
    Mixer mixer;
    ClipRef clip = Ramp(3000, -1500);
    {
        std::string error;
        auto output = AudioOutput::Open(mixer, error, true);
        ASSERT_TRUE(output) << error;
        // Queued before Start, so the first sample the device pulls is already the first of the
        // clip.
        mixer.PlayEffect(clip, 0.5f);
        output->Start();
        ASSERT_TRUE(PulledAtLeast(mixer, 8000)); // the clip and some silence
    }
    std::vector<int16_t> written = disk.WrittenBy(mixer);
    ASSERT_GE(written.size(), 3000u + 1000u);
    std::vector<int16_t> expected = Scaled(clip->samples, 0.5f);
    EXPECT_EQ(std::vector<int16_t>(written.begin(), written.begin() + 3000), expected);
    EXPECT_EQ(Peak(std::vector<int16_t>(written.begin() + 3000, written.end())), 0);
}

} // namespace
} // namespace mirvella::device
