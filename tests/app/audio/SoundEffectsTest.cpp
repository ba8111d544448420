/*
 * Plays the three sound effects through Main and checks the samples that come out, from the volume
 * setting down to a real output device. Most tests pull from the mixer directly with Listen and
 * compare with the effect's own clip. The last one opens an AudioOutput on the same mixer and
 * reads the written samples back from disk.
 */
#include <gtest/gtest.h>

#include "platform/device/AudioOutput.h"
#include "tests/app/audio/AudioFixture.h"

namespace mirvella::testing {
namespace {

using device::listening::Peak;
using device::listening::Scaled;

// The position in this array is the id handed to AudioPlaySound, so the order matters.
constexpr const char* kEffects[] = {"questionok", "questionfail", "levelok"};

class SoundEffectsVolumeTest : public AudioTest, public ::testing::WithParamInterface<int> { };

TEST_P(SoundEffectsVolumeTest, EveryEffectIsHeardScaledByTheSoundSetting)
{
    main->gameSoundVolume = GetParam();
    for (int id = 0; id < 3; ++id) {
        device::ClipRef file = Effect(kEffects[id]);
        main->AudioPlaySound(id);
        std::vector<int16_t> heard = Listen(file->samples.size());
        EXPECT_EQ(heard, Scaled(file->samples, 0.2f * static_cast<float>(GetParam())))
            << kEffects[id];
        // The comparison above would also pass for a silent clip, so the peaks are checked apart:
        // zero at 0, the clip's own peak at 5, strictly between for 1 to 4.
        if (GetParam() == 0) {
            EXPECT_EQ(Peak(heard), 0) << kEffects[id];
        } else if (GetParam() == 5) {
            EXPECT_EQ(Peak(heard), Peak(file->samples)) << kEffects[id];
        } else {
            EXPECT_GT(Peak(heard), 0) << kEffects[id];
            EXPECT_LT(Peak(heard), Peak(file->samples)) << kEffects[id];
        }
        // Exactly the clip's length was pulled, so the group must be idle before the next effect
        // starts.
        EXPECT_FALSE(mixer.IsPlaying(device::AudioGroup::Effects));
    }
}

// Range leaves out its end, so the settings run from 0 to 5.
INSTANTIATE_TEST_SUITE_P(Settings, SoundEffectsVolumeTest, ::testing::Range(0, 6));

TEST_F(AudioTest, TheEffectsAreLoadedInTheirOrderAtStart)
{
    EXPECT_EQ(main->soundIds, (std::array<int, 3>{0, 1, 2}));
}

TEST_F(AudioTest, WithoutASoundPlayerTheEffectsStaySilent)
{
    main->platform.sounds = nullptr;
    // The ids were already 0, 1 and 2 from the start, so a second load has to overwrite them with
    // -1.
    main->AudioLoad();
    EXPECT_EQ(main->soundIds, (std::array<int, 3>{-1, -1, -1}));
    main->AudioPlaySound(0);
    EXPECT_FALSE(mixer.IsPlaying(device::AudioGroup::Effects));
}

TEST_F(AudioTest, AnIdOutsideTheThreeEffectsPlaysNothingButStillSilencesTheOld)
{
    main->AudioPlaySound(0);
    main->AudioPlaySound(3);
    EXPECT_FALSE(mixer.IsPlaying(device::AudioGroup::Effects));
    main->AudioPlaySound(-1);
    EXPECT_FALSE(mixer.IsPlaying(device::AudioGroup::Effects));
}

TEST_F(AudioTest, ANewEffectCutsTheOnePlaying)
{
    main->gameSoundVolume = 5;
    main->AudioPlaySound(2);
    Listen(2000);
    main->AudioPlaySound(1);
    device::ClipRef fail = Effect("questionfail");
    EXPECT_EQ(Listen(fail->samples.size() + 500),
        device::listening::Concat(fail->samples, std::vector<int16_t>(500, 0)));
}

TEST_F(AudioTest, AResetSilencesEffectsAndPhrase)
{
    ASSERT_TRUE(PrepareLesson());
    main->AudioPlayPhrase(0, false);
    player->playSound(main->soundIds[0], 1.0f); // together, as only the player itself allows
    main->AudioReset();
    EXPECT_FALSE(phrases->LanguagesIsPlaying());
    EXPECT_EQ(Peak(Listen(4000)), 0);
}

// The whole way out: the controller's effect on a real device, SDL's disk driver, whose file is
// read back sample by sample.
TEST_F(AudioTest, TheRightAnswersSoundReachesTheDeviceAtTheSoundSetting)
{
    device::listening::DiskAudio disk(dir / "device.raw");
    main->gameSoundVolume = 3;
    device::ClipRef clip = Effect("questionok");
    // The 2048 samples beyond the clip give the last check a tail in which to look for silence.
    size_t wanted = clip->samples.size() + 2048;
    {
        // The inner scope destroys the output before the file is read back.
        std::string error;
        auto output = device::AudioOutput::Open(mixer, error, true);
        ASSERT_TRUE(output) << error;
        // The effect is queued before the device starts pulling, so its first sample is also the
        // first in the file; the other way round, leading silence would shift the comparison.
        main->AudioPlaySound(0);
        output->Start();
        ASSERT_TRUE(device::listening::PulledAtLeast(mixer, static_cast<int64_t>(wanted)));
    }
    std::vector<int16_t> written = disk.WrittenBy(mixer);
    ASSERT_GE(written.size(), wanted);
    std::vector<int16_t> expected = Scaled(clip->samples, 0.6f);
    EXPECT_EQ(std::vector<int16_t>(
                  written.begin(), written.begin() + static_cast<ptrdiff_t>(expected.size())),
        expected);
    EXPECT_EQ(Peak(std::vector<int16_t>(
                  written.begin() + static_cast<ptrdiff_t>(expected.size()), written.end())),
        0);
}

} // namespace
} // namespace mirvella::testing
