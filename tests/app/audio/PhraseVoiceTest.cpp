/*
 * Plays lesson phrases through Main and compares what the mixer gives out, sample by sample, with
 * the clips the phrase service prepared. Each test first prepares a lesson, then starts a phrase
 * or an effect and pulls a chosen number of samples with Listen. Phrases and effects silence each
 * other, so several tests start one sound in the middle of another and expect no trace of the
 * first.
 */
#include <gtest/gtest.h>

#include "tests/app/audio/AudioFixture.h"

namespace mirvella::testing {
namespace {

using device::listening::Concat;
using device::listening::Peak;
using device::listening::Scaled;

struct PhraseCase {
    const char* name;
    int entry;
    // The rows pair true with language 0 and false with language 1.
    bool src;
    int lang; // the language heard
    // Each step is a fifth of full scale: 3 gives 0.6, and 5 leaves the samples unchanged.
    int volume;
};

class AudioPlayPhraseTest : public AudioTest, public ::testing::WithParamInterface<PhraseCase> { };

TEST_P(AudioPlayPhraseTest, TheEntryIsSpokenInItsLanguageAtTheVoiceSetting)
{
    const PhraseCase& row = GetParam();
    ASSERT_TRUE(PrepareLesson());
    main->gameVoiceVolume = row.volume;
    main->AudioPlayPhrase(row.entry, row.src);
    // phrasesLoc turns the entry's place in the lesson into the index the phrase service uses, so
    // the expected clip is found through the same table.
    device::ClipRef clip = phrases->PreparedClip(row.lang, main->phrasesLoc[row.entry]);
    ASSERT_TRUE(clip);
    std::vector<int16_t> expected = Scaled(clip->samples, 0.2f * static_cast<float>(row.volume));
    EXPECT_EQ(Listen(expected.size()), expected);
    EXPECT_FALSE(phrases->LanguagesIsPlaying());
}

INSTANTIATE_TEST_SUITE_P(Entries, AudioPlayPhraseTest,
    ::testing::ValuesIn(std::vector<PhraseCase>{
        {"LearnedAtFullVolume", 1, false, 1, 5},
        {"NativeAtFullVolume", 0, true, 0, 5},
        {"LearnedAtThreeFifths", 0, false, 1, 3},
        {"SilentAtZero", 1, true, 0, 0},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioTest, AnEntryOutsideTheLessonOnlySilencesWhatPlays)
{
    ASSERT_TRUE(PrepareLesson());
    // An effect is started first so that the two rejected entries have something to silence.
    main->AudioPlaySound(0);
    main->AudioPlayPhrase(2, false);
    main->AudioPlayPhrase(-1, false);
    EXPECT_FALSE(phrases->LanguagesIsPlaying());
    EXPECT_EQ(Peak(Listen(4000)), 0);
}

TEST_F(AudioTest, APhraseCutsTheEffectAndAnEffectCutsThePhrase)
{
    ASSERT_TRUE(PrepareLesson());
    main->gameSoundVolume = 5;
    main->gameVoiceVolume = 5;
    device::ClipRef phrase = phrases->PreparedClip(1, main->phrasesLoc[0]);
    device::ClipRef effect = Effect("questionok");
    ASSERT_TRUE(phrase);

    main->AudioPlaySound(0);
    // Part of the effect is pulled first, so the phrase must cut into a sound already under way.
    Listen(1000);
    main->AudioPlayPhrase(0, false);
    EXPECT_EQ(Listen(phrase->samples.size()), phrase->samples); // the effect is gone

    main->AudioPlayPhrase(0, false);
    Listen(1000);
    main->AudioPlaySound(0);
    EXPECT_FALSE(phrases->LanguagesIsPlaying());
    // Ten samples past the effect's end must be zero, or a phrase that was merely covered would
    // show there.
    EXPECT_EQ(Listen(effect->samples.size() + 10),
        Concat(effect->samples, std::vector<int16_t>(10, 0))); // the phrase is gone
}

TEST_F(AudioTest, ANewPhraseCutsThePhraseBeingSpoken)
{
    ASSERT_TRUE(PrepareLesson());
    device::ClipRef second = phrases->PreparedClip(0, main->phrasesLoc[1]);
    ASSERT_TRUE(second);
    main->AudioPlayPhrase(0, false);
    Listen(2000);
    main->AudioPlayPhrase(1, true);
    EXPECT_EQ(
        Listen(second->samples.size() + 10), Concat(second->samples, std::vector<int16_t>(10, 0)));
}

} // namespace
} // namespace mirvella::testing
