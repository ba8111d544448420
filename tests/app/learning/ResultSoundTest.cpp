// The completion sound of the result screen, heard on a real mixer: it plays when a lesson
// completed its level, passed the unlock check or won gold, and entering the screen silences
// whatever was still sounding.
#include <gtest/gtest.h>

#include <string>

#include "app/controller/StateCodes.h"
#include "tests/app/audio/AudioFixture.h"

namespace mirvella::testing {
namespace {

struct SoundCase {
    const char* name;
    int gameMode;
    int startTotal; // primaryState.total
    int checkResult;
    int newTotal;
    bool heard;
};

const SoundCase kSoundCases[] = {
    {"LevelFromSixtyToSeventyFiveIsSilent", 1, 60, 1, 75, false},
    {"LevelAlreadyFullIsSilent", 2, 100, 2, 100, false},
    {"UnlockCheckFailedIsSilent", 10, 35, 0, 0, false},
    {"SilverStarIsSilent", 20, 30, 2, 0, false},
    {"LevelFromNinetySixToFullIsHeard", 1, 96, 1, 100, true},
    {"UnlockCheckPassedIsHeard", 10, 37, 1, 0, true},
    {"GoldStarIsHeard", 20, 38, 1, 0, true},
};

class ResultSoundTest : public AudioTest, public ::testing::WithParamInterface<SoundCase> { };

TEST_P(ResultSoundTest, TheCompletionSoundFollowsTheOutcome)
{
    const SoundCase& c = GetParam();
    main->AudioPlaySound(0); // still sounding when the lesson ends
    ASSERT_TRUE(mixer.IsPlaying(device::AudioGroup::Effects));
    main->gameMode = c.gameMode;
    main->gameLevel = 3;
    main->gameProgressMax = 40;
    main->primaryState = {0, 0, c.startTotal, c.checkResult};
    main->levelStates.assign(10, levelState{0, 0, 0, 1});
    main->levelStates[3].total = c.newTotal;
    main->state = states::kResultStart;
    main->GameResultInit();
    EXPECT_EQ(main->state, states::kResult);
    EXPECT_EQ(mixer.IsPlaying(device::AudioGroup::Effects), c.heard);
}

INSTANTIATE_TEST_SUITE_P(Results, ResultSoundTest, ::testing::ValuesIn(kSoundCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mirvella::testing
