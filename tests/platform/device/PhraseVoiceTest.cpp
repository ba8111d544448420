// The phrase service's voice side: speaking single phrases and the background player.
#include "platform/device/PhraseService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/device/BackgroundPlayer.h"
#include "platform/device/Speech.h"
#include "tests/platform/device/Listening.h"
#include "tests/support/TempDir.h"

namespace mirvella::device {
namespace {

using namespace listening;

constexpr int kLevel = 3004; // level id: section 3, level 4
// Phrase ids are the level id times 1000 plus the line's index, so the lines here are 3004000,
// 3004001 and 3004002.
constexpr int kFirst = kLevel * 1000;

// Waits for a condition that another thread makes true; false when it never does.
template <class Condition> bool Eventually(Condition condition)
{
    // At least 20 seconds in all. The condition is asked once more after the last sleep, so a
    // change during that sleep still counts.
    for (int i = 0; i < 20000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

class PhraseVoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Write(0, "good morning\nthank you\n\n");
        Write(1, "buenos días\ngracias\n\n");
    }

    void Write(int lang, const std::string& text)
    {
        std::ofstream(temp.path / PhraseService::LevelFileName(kLevel, lang), std::ios::binary)
            << text;
    }

    // Voices are listed by language index: en speaks language 0 and es language 1. A test that
    // leaves this call out has a service without speech.
    void Attach(std::vector<std::string> voices = {"en", "es"})
    {
        service.AttachVoice(
            mixer, std::move(voices), [this](const std::string& line) { reports.push_back(line); });
    }

    // Loads the texts (and voices) of the level's three phrases, as a lesson start does.
    void Load(std::vector<int> codes)
    {
        std::vector<int> ids{kFirst, kFirst + 1, kFirst + 2};
        ASSERT_EQ(service.LanguagesInit(codes, ids), 0);
        ASSERT_TRUE(Eventually([&] { return service.LanguagesLoadNext() != 1; }));
        // The wait ends on failure as well as on success, so the result is asked for again: a
        // finished preparation goes on answering 0.
        ASSERT_EQ(service.LanguagesLoadNext(), 0);
    }

    // What the voice holds for a phrase (synthesis varies a little from call to call, so the
    // output is compared with the very clip that was made). Empty when it holds nothing.
    std::vector<int16_t> Spoken(int lang, int locator)
    {
        ClipRef clip = service.PreparedClip(lang, locator);
        EXPECT_TRUE(clip) << "language " << lang << ", phrase " << locator;
        return clip ? clip->samples : std::vector<int16_t>();
    }

    // Load waits for the loading result alone and not for the clips, so a test that needs a clip
    // waits for it here.
    bool Ready(int lang, int locator)
    {
        return Eventually([&] { return service.PreparedClip(lang, locator) != nullptr; });
    }

    // Renders until the phrase group has ended; what was heard.
    std::vector<int16_t> ListenToTheEnd()
    {
        std::vector<int16_t> heard;
        // Ten seconds of sound is the limit, so a phrase that fails to end cannot hang the test.
        // Frames come a thousand at a time, so some silence can follow the phrase and callers
        // compare the length with "at least".
        while (mixer.IsPlaying(AudioGroup::Phrase) && heard.size() < 10u * Mixer::kRate)
            heard = Concat(heard, Render(mixer, 1000));
        return heard;
    }

    mirvella::testing::TempDir temp;
    // The service is built after temp and mixer and destroyed before them: it reads its folder
    // from the one and plays into the other.
    Mixer mixer;
    PhraseService service{temp.path};
    std::vector<std::string> reports;
};

TEST_F(PhraseVoiceTest, WithoutAVoiceNothingIsSpoken)
{
    Load({3000, 3001});
    // The codes ask for a voice but none is attached: playing is refused, and progress reads 100,
    // so nothing waits for clips that will not come.
    EXPECT_FALSE(service.LanguagesPlay(0, kLevel, 0, 1.0f));
    EXPECT_FALSE(service.LanguagesIsPlaying());
    EXPECT_EQ(service.ServiceLoadingProgress(), 100);
}

TEST_F(PhraseVoiceTest, TheLessonsVoicedPhrasesAreSynthesisedWhileItLoads)
{
    Attach();
    // The thousands of a code choose what is loaded: 1000 asks for text only, 3000 for text and
    // voice. That is why language 1 gets clips and language 0 none.
    Load({1000, 3001}); // the native language as text only
    EXPECT_TRUE(Ready(1, kFirst) && Ready(1, kFirst + 1));
    EXPECT_GT(Peak(Spoken(1, kFirst)), 1000);
    EXPECT_FALSE(service.PreparedClip(0, kFirst));
    EXPECT_FALSE(service.PreparedClip(1, kFirst + 2)); // an empty line has nothing to say
}

TEST_F(PhraseVoiceTest, ANewLessonForgetsThePhrasesOfTheOneBefore)
{
    Attach();
    Load({3000, 3001});
    ASSERT_TRUE(Ready(1, kFirst));
    // The second lesson asks for text only, so no new clips are prepared and one found now could
    // only be left over from the first.
    Load({1000, 1001});
    EXPECT_FALSE(service.PreparedClip(1, kFirst));
    EXPECT_FALSE(service.PreparedClip(0, kFirst));
}

TEST_F(PhraseVoiceTest, APreparedPhraseStartsAtOnceAtItsVolumeAndEnds)
{
    Attach();
    Load({3000, 3001});
    ASSERT_TRUE(Ready(1, kFirst + 1));
    EXPECT_TRUE(service.LanguagesPlay(1, kLevel, 1, 0.6f));
    EXPECT_TRUE(mixer.IsPlaying(AudioGroup::Phrase)); // no waiting for a worker
    EXPECT_TRUE(service.LanguagesIsPlaying());
    EXPECT_GE(ListenToTheEnd().size(), Spoken(1, kFirst + 1).size());
    EXPECT_FALSE(service.LanguagesIsPlaying());
}

TEST_F(PhraseVoiceTest, APhraseIsHeardAsItsVoiceSpeaksIt)
{
    Attach();
    Load({3000, 3001});
    ASSERT_TRUE(Ready(1, kFirst));
    service.LanguagesPlay(1, kLevel, 0, 0.6f);
    std::vector<int16_t> expected = Scaled(Spoken(1, kFirst), 0.6f);
    // The 100 frames beyond the clip show that it ends on its last sample, with nothing after it.
    std::vector<int16_t> heard = Render(mixer, expected.size() + 100);
    EXPECT_EQ(heard, Concat(expected, std::vector<int16_t>(100, 0)));
}

TEST_F(PhraseVoiceTest, APhraseNotYetPreparedIsSynthesisedAndThenHeard)
{
    Attach();
    Load({1000, 1001}); // nothing prepared ahead
    EXPECT_TRUE(service.LanguagesPlay(0, kLevel, 1, 1.0f));
    // LanguagesIsPlaying covers the synthesis as well as the sound, while the mixer's phrase group
    // starts only with the finished clip. No frame is rendered until then, so the comparison
    // begins at the clip's first sample.
    EXPECT_TRUE(service.LanguagesIsPlaying()); // while it is being synthesised
    ASSERT_TRUE(Eventually([&] { return mixer.IsPlaying(AudioGroup::Phrase); }));
    std::vector<int16_t> expected = Spoken(0, kFirst + 1);
    EXPECT_EQ(Render(mixer, expected.size()), expected);
    EXPECT_FALSE(service.LanguagesIsPlaying());
}

TEST_F(PhraseVoiceTest, ANewPhraseCutsTheOnePlaying)
{
    Attach();
    Load({3000, 3001});
    ASSERT_TRUE(Ready(0, kFirst) && Ready(1, kFirst));
    service.LanguagesPlay(0, kLevel, 0, 1.0f);
    Render(mixer, 3000);
    // The new phrase replaces the rest of the first one instead of mixing with it or waiting for
    // it, so its first sample is the next frame out.
    service.LanguagesPlay(1, kLevel, 0, 1.0f);
    std::vector<int16_t> expected = Spoken(1, kFirst);
    EXPECT_EQ(Render(mixer, expected.size() + 10), Concat(expected, std::vector<int16_t>(10, 0)));
}

TEST_F(PhraseVoiceTest, WhatCannotBeSpokenPlaysNothing)
{
    Attach();
    Load({3000, 3001});
    service.LanguagesPlay(0, kLevel, 0, 1.0f);               // something to cut off
    EXPECT_FALSE(service.LanguagesPlay(0, kLevel, 2, 1.0f)); // an empty line
    EXPECT_FALSE(service.LanguagesPlay(0, kLevel, 3, 1.0f)); // one past the last line
    EXPECT_FALSE(service.LanguagesPlay(0, kLevel, -1, 1.0f));
    EXPECT_FALSE(service.LanguagesPlay(0, kLevel + 1, 0, 1.0f)); // a level not prepared
    EXPECT_FALSE(service.LanguagesPlay(4, kLevel, 0, 1.0f));     // a language not prepared
    // None of the refused calls may leave the phrase from the first call going, whether it is
    // already sounding or still being synthesised.
    EXPECT_FALSE(service.LanguagesIsPlaying());
    EXPECT_EQ(Peak(Render(mixer, 4000)), 0);
}

TEST_F(PhraseVoiceTest, AMissingVoiceIsReportedOnceAndNeverBlocks)
{
    Attach({"en", "zz-none"});
    Load({3000, 3001});
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The attempts ask for phrases 0, 1 and 0, so both a new phrase and a repeated one meet
        // the absent voice, and together they may add only one report.
        service.LanguagesPlay(1, kLevel, attempt % 2, 1.0f);
        EXPECT_TRUE(Eventually([&] { return !service.LanguagesIsPlaying(); }));
        EXPECT_EQ(Peak(Render(mixer, 2000)), 0);
    }
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_NE(reports.front().find("language 1"), std::string::npos) << reports.front();
    // The other language still speaks.
    service.LanguagesPlay(0, kLevel, 0, 1.0f);
    ASSERT_TRUE(Eventually([&] { return mixer.IsPlaying(AudioGroup::Phrase); }));
    EXPECT_GT(Peak(Render(mixer, 4000)), 0);
}

TEST_F(PhraseVoiceTest, APauseHoldsThePhraseEvenBeforeItIsSynthesised)
{
    Attach();
    Load({1000, 1001});
    service.LanguagesPlay(0, kLevel, 0, 1.0f);
    service.LanguagesPause();
    // The pause was set before there was a clip and must outlast the synthesis: the group becomes
    // busy when the clip arrives but gives silence until the resume, and then starts at the first
    // sample.
    ASSERT_TRUE(Eventually([&] { return mixer.IsPlaying(AudioGroup::Phrase); }));
    EXPECT_EQ(Peak(Render(mixer, 4000)), 0);
    EXPECT_TRUE(service.LanguagesIsPlaying());
    service.LanguagesResume();
    std::vector<int16_t> expected = Spoken(0, kFirst);
    EXPECT_EQ(Render(mixer, expected.size()), expected);
}

TEST_F(PhraseVoiceTest, StopSilencesAtOnceAndDropsAPhraseStillBeingSynthesised)
{
    Attach();
    Load({1000, 1001});
    service.LanguagesPlay(0, kLevel, 0, 1.0f);
    service.LanguagesStop();
    EXPECT_FALSE(service.LanguagesIsPlaying());
    // However long synthesis takes, the stopped phrase never starts: the next phrase is heard.
    service.LanguagesPlay(1, kLevel, 1, 1.0f);
    ASSERT_TRUE(Eventually([&] { return mixer.IsPlaying(AudioGroup::Phrase); }));
    std::vector<int16_t> expected = Spoken(1, kFirst + 1);
    EXPECT_EQ(Render(mixer, expected.size()), expected);
}

// The background player's order of phrases, on clips small enough to read.
struct SequenceCase {
    const char* name;
    // 0 plays each learned phrase and then its native one, 1 the other way round, 2 the learned
    // phrases alone.
    int order;
    int repeat;
    float delay;
    std::vector<int16_t> expected; // clip samples, 0 for each frame of silence
};

class BackgroundSequenceTest : public ::testing::TestWithParam<SequenceCase> { };

TEST_P(BackgroundSequenceTest, PhrasesFollowTheOrderTheDelayAndTheRepeats)
{
    const SequenceCase& row = GetParam();
    BackgroundList list;
    list.order = row.order;
    list.repeat = row.repeat;
    list.delay = row.delay;
    // The null stands for a phrase without a clip; it is skipped, so in both two-language orders
    // 13 stands alone at the end.
    std::vector<ClipRef> native{MakeClip({1}), MakeClip({2}), nullptr};
    std::vector<ClipRef> learned{MakeClip({11}), MakeClip({12}), MakeClip({13})};
    Mixer mixer;
    mixer.PlaySequence(AudioGroup::Background, BackgroundPlayer::Sequence(list, native, learned));
    EXPECT_EQ(
        Render(mixer, row.expected.size() + 3), Concat(row.expected, std::vector<int16_t>(3, 0)));
}

constexpr float kTwoFrames = 2.0f / Mixer::kRate;
// In the row with gaps, two rounds of three phrases, each one sample plus two of silence, make 18
// frames. Its last two zeros look the same as the silence after the end. A repeat of 0 counts as
// 1.
INSTANTIATE_TEST_SUITE_P(Orders, BackgroundSequenceTest,
    ::testing::ValuesIn(std::vector<SequenceCase>{
        {"LearnedThenNative", 0, 1, 0.0f, {11, 1, 12, 2, 13}},
        {"NativeThenLearned", 1, 1, 0.0f, {1, 11, 2, 12, 13}},
        {"LearnedAlone", 2, 1, 0.0f, {11, 12, 13}},
        {"RepeatedWithGaps", 2, 2, kTwoFrames,
            {11, 0, 0, 12, 0, 0, 13, 0, 0, 11, 0, 0, 12, 0, 0, 13, 0, 0}},
        {"NoRepeatStillPlaysOnce", 2, 0, 0.0f, {11, 12, 13}},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BackgroundAnnouncementTest, AnnouncementComesFirstWithItsOwnSilence)
{
    BackgroundList list;
    list.order = 2;
    list.repeat = 2;
    list.delay = 1.0f / Mixer::kRate;
    std::vector<ClipRef> learned{MakeClip({11}), MakeClip({12})};
    Mixer mixer;
    mixer.PlaySequence(
        AudioGroup::Background, BackgroundPlayer::Sequence(list, {}, learned, MakeClip({7, 8})));
    // The announcement and its gap take three frames and stay outside the repeats; two rounds of
    // 11, 0, 12, 0 follow. The native list can be empty because order 2 plays none of it.
    std::vector<int16_t> expected{7, 8, 0, 11, 0, 12, 0, 11, 0, 12, 0, 0, 0};
    EXPECT_EQ(Render(mixer, expected.size()), expected);
}

struct AnnouncementCase {
    const char* name;
    std::vector<int> level;
    std::vector<std::string> texts;
    std::string expected;
};

class BackgroundAnnouncementCases : public ::testing::TestWithParam<AnnouncementCase> { };

TEST_P(BackgroundAnnouncementCases, SaysWhichLevelPlays)
{
    const AnnouncementCase& row = GetParam();
    EXPECT_EQ(BackgroundPlayer::Announcement(row.level, row.texts), row.expected);
}

// The texts are used by position: the second goes before the part number and the first before the
// level's index plus one, while 1991 gives the first text by itself. Too few texts, a short level
// list or a negative index give an empty string, not half a sentence.
INSTANTIATE_TEST_SUITE_P(Levels, BackgroundAnnouncementCases,
    ::testing::ValuesIn(std::vector<AnnouncementCase>{
        {"PartAndLevelFromOne", {1005, 2, 0}, {"Level", "Part", "x"}, "Part 2. Level 1"},
        {"FavouritesByName", {1991, 0, 0}, {"Favourites", "Part"}, "Favourites"},
        {"TooFewTexts", {1005, 2, 0}, {"Level"}, ""},
        {"NoLevelInfo", {1005, 2}, {"Level", "Part"}, ""},
        {"NegativeIndex", {1005, 2, -1}, {"Level", "Part"}, ""},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhraseVoiceTest, TheBackgroundPlayerPreparesThenPlaysUntilStopped)
{
    Attach();
    std::vector<int> langs{3000, 3001}, ids{kFirst + 1, kFirst}, level{kLevel, 1, 4};
    std::vector<std::string> texts(9, "text");
    service.ServiceStart(langs, ids, level, 0.8f, 0.5f, 1, texts, 2);
    // By the time progress reads 100 the sequence must already be in the mixer, which is why the
    // next check does not wait.
    ASSERT_TRUE(Eventually([&] { return service.ServiceLoadingProgress() == 100; }));
    EXPECT_TRUE(mixer.IsPlaying(AudioGroup::Background));

    service.LanguagesStop(); // a lesson's reset leaves the background alone
    service.ServiceTaskRemoved();
    EXPECT_TRUE(service.ServiceIsDetached());
    // The level's announcement in the native voice, then the learned phrases alone (order 2).
    std::vector<int16_t> gap(Mixer::kRate / 2, 0);
    // The announcement's clip is kept under -1 - level, here -3005; being negative, it cannot be
    // taken for the id of a phrase.
    std::vector<int16_t> expected = Concat(Scaled(Spoken(0, -1 - kLevel), 0.8f), gap);
    expected = Concat(expected, Concat(Scaled(Spoken(1, kFirst + 1), 0.8f), gap));
    expected = Concat(expected, Scaled(Spoken(1, kFirst), 0.8f));
    EXPECT_EQ(Render(mixer, expected.size()), expected);

    service.ServiceStop();
    EXPECT_FALSE(mixer.IsPlaying(AudioGroup::Background));
    EXPECT_FALSE(service.ServiceIsDetached());
    EXPECT_EQ(Peak(Render(mixer, 4000)), 0);
}

TEST_F(PhraseVoiceTest, AMalformedBackgroundStartPlaysNothingAndDoesNotKeepTheAppWaiting)
{
    Attach();
    std::vector<int> level{kLevel, 1, 4}, ids{kFirst};
    std::vector<std::string> texts(9, "text");
    // One code is too few and 999 is below both kinds of code; further down the codes are right
    // but there are no phrases. In each case progress is 100 straight after the call, with no wait
    // here.
    for (std::vector<int> langs : {std::vector<int>{3000}, std::vector<int>{3000, 999}}) {
        service.ServiceStart(langs, ids, level, 1.0f, 0.0f, 1, texts, 0);
        EXPECT_EQ(service.ServiceLoadingProgress(), 100);
        EXPECT_FALSE(mixer.IsPlaying(AudioGroup::Background));
    }
    std::vector<int> langs{3000, 3001};
    service.ServiceStart(langs, {}, level, 1.0f, 0.0f, 1, texts, 0);
    EXPECT_EQ(service.ServiceLoadingProgress(), 100);
}

} // namespace
} // namespace mirvella::device
