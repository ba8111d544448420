/*
 * Checks what the mixer puts out, sample by sample: clips or sequences are started, a counted
 * number of frames is rendered on the test's own thread, and the buffer is compared with one
 * worked out beforehand. Each test builds its own Mixer, so no playback state passes between them.
 * Starting, stopping and pausing show in the frames of the next Render. Constant and ramp clips
 * make a wrong sum or a skipped frame visible in the values.
 */
#include "platform/device/Mixer.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/platform/device/Listening.h"

namespace mirvella::device {
namespace {

using namespace listening;

struct VolumeCase {
    const char* name;
    float volume;
    float heard; // the gain the samples come out with
};

class MixerVolumeTest : public ::testing::TestWithParam<VolumeCase> { };

TEST_P(MixerVolumeTest, AnEffectComesOutScaledByItsVolumeAndThenSilence)
{
    Mixer mixer;
    ClipRef clip = Ramp(300, 1000);
    ASSERT_TRUE(mixer.PlayEffect(clip, GetParam().volume));
    std::vector<int16_t> out = Render(mixer, 400);
    // Scaled rounds to the nearest integer and the mixer has to match it exactly: 1004 at 0.4 is
    // 401.6, so 402 and not 401.
    std::vector<int16_t> expected = Scaled(clip->samples, GetParam().heard);
    expected.resize(400, 0);
    EXPECT_EQ(out, expected);
    EXPECT_FALSE(mixer.IsPlaying(AudioGroup::Effects));
}

// Not-a-number fails every ordered comparison, so limiting by comparisons alone could let it
// through; its row demands silence.
INSTANTIATE_TEST_SUITE_P(Volumes, MixerVolumeTest,
    ::testing::ValuesIn(std::vector<VolumeCase>{
        {"BelowZeroIsSilent", -0.5f, 0.0f},
        {"NotANumberIsSilent", std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {"Zero", 0.0f, 0.0f},
        {"TwoFifths", 0.4f, 0.4f},
        {"Full", 1.0f, 1.0f},
        {"AboveOneIsFull", 1.5f, 1.0f},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MixerTest, AnEmptyClipDoesNotStart)
{
    Mixer mixer;
    EXPECT_FALSE(mixer.PlayEffect(nullptr, 1.0f));
    EXPECT_FALSE(mixer.PlayEffect(MakeClip({}), 1.0f));
    EXPECT_FALSE(mixer.IsPlaying(AudioGroup::Effects));
}

TEST(MixerTest, EffectsSoundTogetherAndTheSumIsClippedToSixteenBits)
{
    Mixer mixer;
    mixer.PlayEffect(MakeClip({30000, -30000, 100}), 1.0f);
    mixer.PlayEffect(MakeClip({30000, -30000, 100}), 1.0f);
    // 60000 and -60000 stop at the ends of the 16-bit range instead of wrapping round, where 60000
    // would turn into -5536.
    EXPECT_EQ(Render(mixer, 3), (std::vector<int16_t>{32767, -32768, 200}));
}

TEST(MixerTest, WithEveryChannelBusyTheEffectStartedFirstGivesWay)
{
    Mixer mixer; // five channels
    // Powers of ten make the sum readable digit by digit: in 11112 the 1 has been swapped for the
    // 2 and the other four still sound.
    for (int16_t value : {1, 10, 100, 1000, 10000})
        mixer.PlayEffect(MakeClip(std::vector<int16_t>(10, value)), 1.0f);
    EXPECT_EQ(Render(mixer, 1), (std::vector<int16_t>{11111})); // all five heard
    mixer.PlayEffect(MakeClip(std::vector<int16_t>(10, 2)), 1.0f);
    EXPECT_EQ(Render(mixer, 1), (std::vector<int16_t>{11112})); // the sixth replaced the first
}

TEST(MixerTest, FewerChannelsStopTheEffectsPastTheirCount)
{
    Mixer mixer;
    mixer.PlayEffect(MakeClip(std::vector<int16_t>(10, 1)), 1.0f);
    mixer.PlayEffect(MakeClip(std::vector<int16_t>(10, 10)), 1.0f);
    // The effect started first goes on and the second is dropped. The next one started has to take
    // over the single channel, although the old effect still has frames left.
    mixer.SetEffectChannels(1);
    EXPECT_EQ(Render(mixer, 1), (std::vector<int16_t>{1}));
    mixer.PlayEffect(MakeClip(std::vector<int16_t>(10, 100)), 1.0f);
    EXPECT_EQ(Render(mixer, 1), (std::vector<int16_t>{100}));
}

TEST(MixerTest, PausedEffectsHoldTheirPlaceAndResumeWhereTheyStopped)
{
    Mixer mixer;
    ClipRef clip = Ramp(200, 1);
    mixer.PlayEffect(clip, 1.0f);
    std::vector<int16_t> before = Render(mixer, 80);
    mixer.Pause(AudioGroup::Effects);
    EXPECT_TRUE(mixer.IsPaused(AudioGroup::Effects));
    EXPECT_EQ(Peak(Render(mixer, 500)), 0);
    // A paused group still counts as playing, because its effect has frames left: 80 before the
    // pause and 120 after it make up the whole 200-frame ramp.
    EXPECT_TRUE(mixer.IsPlaying(AudioGroup::Effects));
    mixer.Resume(AudioGroup::Effects);
    std::vector<int16_t> after = Render(mixer, 120);
    EXPECT_EQ(Concat(before, after), clip->samples);
}

TEST(MixerTest, AnEffectStartedWhilePausedIsHeard)
{
    Mixer mixer;
    mixer.PlayEffect(MakeClip({5, 5, 5}), 1.0f);
    mixer.Pause(AudioGroup::Effects);
    mixer.PlayEffect(MakeClip({7, 7}), 1.0f);
    // The first effect stays held: had its pause been lifted, the first frame would be 5 + 7 = 12.
    EXPECT_EQ(Render(mixer, 3), (std::vector<int16_t>{7, 7, 0}));
}

TEST(MixerTest, ASequenceIsPlayedSampleExactlyWhateverTheBufferSize)
{
    ClipRef first = Ramp(50, 100);
    ClipRef second = Ramp(30, 500);
    // The piece without a clip is 25 frames of silence, so the sequence runs 50 + 25 + 30 = 105
    // frames and the last 15 of the 120 are zero.
    std::vector<AudioPiece> pieces{{first, 1.0f, 0}, {nullptr, 0.0f, 25}, {second, 0.5f, 0}};
    std::vector<int16_t> expected = first->samples;
    expected.resize(75, 0);
    expected = Concat(expected, Scaled(second->samples, 0.5f));
    expected.resize(120, 0);

    // At 7 the joins at frames 50 and 75 fall inside a buffer, at 25 they fall on its edge, and at
    // 120 one buffer holds everything.
    for (size_t chunk : {size_t{1}, size_t{7}, size_t{25}, size_t{120}}) {
        Mixer mixer;
        mixer.PlaySequence(AudioGroup::Background, pieces);
        std::vector<int16_t> out;
        while (out.size() < 120)
            out = Concat(out, Render(mixer, chunk));
        out.resize(120);
        EXPECT_EQ(out, expected) << "buffers of " << chunk;
        EXPECT_FALSE(mixer.IsPlaying(AudioGroup::Background));
    }
}

TEST(MixerTest, EachGroupStopsAndPausesAlone)
{
    Mixer mixer;
    mixer.PlayEffect(MakeClip(std::vector<int16_t>(10, 1)), 1.0f);
    mixer.PlaySequence(AudioGroup::Phrase, {{MakeClip(std::vector<int16_t>(10, 10)), 1.0f, 0}});
    mixer.PlaySequence(
        AudioGroup::Background, {{MakeClip(std::vector<int16_t>(10, 100)), 1.0f, 0}});
    EXPECT_EQ(Render(mixer, 1), (std::vector<int16_t>{111}));
    mixer.Pause(AudioGroup::Phrase);
    EXPECT_EQ(Render(mixer, 1), (std::vector<int16_t>{101}));
    mixer.Stop(AudioGroup::Effects);
    EXPECT_EQ(Render(mixer, 1), (std::vector<int16_t>{100}));
    mixer.Resume(AudioGroup::Phrase);
    mixer.Stop(AudioGroup::Background);
    EXPECT_EQ(Render(mixer, 1), (std::vector<int16_t>{10}));
    EXPECT_FALSE(mixer.IsPlaying(AudioGroup::Background));
    EXPECT_TRUE(mixer.IsPlaying(AudioGroup::Phrase));
}

TEST(MixerTest, ANewSequenceReplacesThePausedOneAndPlays)
{
    Mixer mixer;
    mixer.PlaySequence(AudioGroup::Phrase, {{MakeClip({1, 1, 1}), 1.0f, 0}});
    mixer.Pause(AudioGroup::Phrase);
    mixer.PlaySequence(AudioGroup::Phrase, {{MakeClip({9}), 1.0f, 0}});
    EXPECT_FALSE(mixer.IsPaused(AudioGroup::Phrase));
    EXPECT_EQ(Render(mixer, 2), (std::vector<int16_t>{9, 0}));
}

TEST(MixerTest, CountsTheFramesItRendered)
{
    Mixer mixer;
    Render(mixer, 100);
    Render(mixer, 23);
    EXPECT_EQ(mixer.FramesRendered(), 123);
}

} // namespace
} // namespace mirvella::device
