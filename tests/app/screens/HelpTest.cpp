// The hints: each row's texts and buttons, once per profile by its bit in "help", the hints a
// lesson offers, and the rule of the two rating prompts.
#include "app/screens/Help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/persistence/Keys.h"
#include "platform/store/Preferences.h"
#include "tests/app/screens/ViewFixture.h"
#include "tests/support/MessageProbe.h"

namespace mirvella {
namespace {

using testing::MessageButtons;
using testing::MessageText;

// A hint has been seen when bit 1 << id is set in gameHelp, which is kept for each profile under
// its own "help" key. These tests watch the message on screen, the bits in memory and the stored
// number together.
class HelpTest : public testing::ViewTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because M() and prefs are ready only after it.
        ViewTest::SetUp();
        M().state = 95;
        M().ScreenInit();
        M().InterfaceSwitch();
    }
    // The default of -1 tells a profile that has stored nothing apart from one that has stored 0.
    int StoredHelp(int user) { return prefs->ReadInt(persistence::PersonalKey(user, "help"), -1); }
};

// ---- The catalogue: texts by section and the buttons each hint offers ----

enum class After { Closed, SettingsOpen, StaysOpen };

struct HintCase {
    const char* name;
    int id;
    int section;
    // The number of an interface text. The test looks it up through InterfaceText, so the
    // expectation does not repeat the wording.
    int text;
    // Listed in the order shown; entry 0 is the button the test presses first.
    std::vector<int> buttons; // interface texts
    After afterFirstButton;
};

// Ids 6, 8, 11, 12 and 13 appear twice because their text depends on the section. Text 54 is the
// last button of every row and just closes the message. Hints 5 and 7 share text 65 and differ
// only in their bit, so the same prompt can come up twice.
const HintCase kHintCases[] = {
    {"LockedLevelHint", 0, 0, 62, {54}, After::Closed},
    {"FourthIntroOffersTheSettings", 1, 0, 56, {8, 54}, After::SettingsOpen},
    {"FirstPracticeOffersTheSettings", 2, 1, 57, {8, 54}, After::SettingsOpen},
    {"FirstRatingPromptKeepsItsMessageForTheStore", 5, 0, 65, {66, 54}, After::StaysOpen},
    {"SecondIntroInSectionZero", 6, 0, 68, {54}, After::Closed},
    {"SecondIntroInSectionOne", 6, 1, 147, {54}, After::Closed},
    {"SecondRatingPrompt", 7, 1, 65, {66, 54}, After::StaysOpen},
    {"FirstIntroInSectionZero", 8, 0, 134, {54}, After::Closed},
    {"FirstIntroInSectionOne", 8, 1, 151, {54}, After::Closed},
    {"SecondPracticeInSectionZero", 11, 0, 137, {54}, After::Closed},
    {"SecondPracticeInSectionOne", 11, 1, 153, {54}, After::Closed},
    {"ThirdIntroInSectionZero", 12, 0, 172, {54}, After::Closed},
    {"ThirdIntroInSectionOne", 12, 1, 173, {54}, After::Closed},
    {"FullFavouritesInSectionZero", 13, 0, 180, {54}, After::Closed},
    {"FullFavouritesInSectionOne", 13, 1, 181, {54}, After::Closed},
};

class HintRowTest : public HelpTest, public ::testing::WithParamInterface<HintCase> { };

TEST_P(HintRowTest, ShowsItsTextAndButtonsAndItsFirstButtonActs)
{
    const HintCase& c = GetParam();
    M().gameSection = c.section;
    ASSERT_TRUE(M().Help(c.id, false));
    // MessageText can yield nothing when no message is up, so this check must come before the
    // dereference.
    ASSERT_TRUE(MessageText(M()));
    EXPECT_EQ(*MessageText(M()), M().InterfaceText(c.text));
    std::vector<std::string> expected;
    for (int t : c.buttons)
        expected.push_back(M().InterfaceText(t));
    EXPECT_EQ(MessageButtons(M()), expected);

    ASSERT_TRUE(testing::PressMessageButton(M(), 0));
    switch (c.afterFirstButton) {
    case After::Closed:
        EXPECT_EQ(M().stateMessage, 0);
        EXPECT_EQ(M().stateMenu, 0);
        break;
    case After::SettingsOpen:
        EXPECT_EQ(M().stateMessage, 0);
        // 130 is the menu state in which the settings are open; the message has to be gone by
        // then.
        EXPECT_EQ(M().stateMenu, 130);
        break;
    case After::StaysOpen:
        EXPECT_EQ(M().stateMessage, 1);
        break;
    }
    // The first press may have left the message or the settings open, so both are reset. The bit
    // is cleared as well, because a hint already seen would be refused and the second press would
    // have no message to act on.
    if (c.buttons.size() == 2) { // the second button of two only closes
        M().MessageOff();
        M().stateMenu = 0;
        M().gameHelp = 0;
        ASSERT_TRUE(M().Help(c.id, false));
        ASSERT_TRUE(testing::PressMessageButton(M(), 1));
        EXPECT_EQ(M().stateMessage, 0);
        EXPECT_EQ(M().stateMenu, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Hints, HintRowTest, ::testing::ValuesIn(kHintCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HintTableTest, EveryHintHasItsOwnBitAndTexts)
{
    std::vector<int> ids;
    for (const screens::Hint& h : screens::kHints) {
        EXPECT_GE(h.id, 0);
        // The id is a shift count in an int: 30 is the highest that keeps 1 << id positive, while
        // 31 would reach the sign bit.
        EXPECT_LT(h.id, 31);
        // The address must match, so the lookup has to return the table's own entry; with a
        // duplicate id, at least one of the two would fail.
        EXPECT_EQ(screens::FindHint(h.id), &h);
        EXPECT_GT(h.text, 0);
        EXPECT_GT(h.textSection1, 0);
        for (int seen : ids)
            EXPECT_NE(seen, h.id);
        ids.push_back(h.id);
    }
    // Id 3 lies within the range but has no entry, and the lookup answers with null.
    EXPECT_EQ(screens::FindHint(3), nullptr);
}

// ---- Once per profile ----

TEST_F(HelpTest, CheckingAsksWithoutShowingOrStoring)
{
    // With true as its second argument Help only answers whether the hint is still due, so asking
    // does not use it up.
    EXPECT_TRUE(M().Help(8, true));
    EXPECT_EQ(M().stateMessage, 0);
    EXPECT_EQ(M().gameHelp, 0);
    EXPECT_EQ(StoredHelp(0), -1);
}

TEST_F(HelpTest, AHintShowsOnceAndItsBitIsStoredForTheProfile)
{
    ASSERT_TRUE(M().Help(8, false));
    EXPECT_EQ(M().gameHelp, 1 << 8);
    EXPECT_EQ(StoredHelp(0), 1 << 8);
    M().MessageOff();
    EXPECT_FALSE(M().Help(8, true));
    EXPECT_FALSE(M().Help(8, false));
    EXPECT_EQ(M().stateMessage, 0);
    ASSERT_TRUE(M().Help(13, false)); // another bit is its own
    // A new bit is added to those already there: 256 | 8192 is 8448. Storing only the latest bit
    // would bring hint 8 back.
    EXPECT_EQ(StoredHelp(0), (1 << 8) | (1 << 13));
}

TEST_F(HelpTest, ASecondProfileSeesTheHintAgain)
{
    ASSERT_TRUE(M().Help(0, false));
    M().MessageOff();
    M().gameUser = 1;
    // Changing gameUser alone leaves the old profile's bits in gameHelp; the reload replaces them
    // with those of the new profile.
    M().SavesLoadAll();
    EXPECT_EQ(M().gameHelp, 0);
    EXPECT_TRUE(M().Help(0, false));
    EXPECT_EQ(StoredHelp(1), 1);
    M().gameUser = 0; // and the first keeps its own
    M().SavesLoadAll();
    EXPECT_FALSE(M().Help(0, true));
}

TEST_F(HelpTest, AnIdWithoutAHintShowsNothingAndSetsNoBit)
{
    // -1 and 32 are not valid shift counts for a 32-bit int and 31 would hit the sign bit, so the
    // id has to be looked up before any shift. Id 3 is a valid count without a hint.
    for (int id : {-1, 3, 31, 32}) {
        EXPECT_FALSE(M().Help(id, true)) << id;
        EXPECT_FALSE(M().Help(id, false)) << id;
    }
    EXPECT_EQ(M().gameHelp, 0);
    EXPECT_EQ(M().stateMessage, 0);
}

// ---- Lessons ----

struct LessonCase {
    const char* name;
    int mode;
    // The hints already seen when the lesson begins, as bits.
    int shownBits;
    int expected; // the hint shown, or -1
};

// Mode 0 goes through hints 8, 6, 12 and 1 in that order, one per lesson. Modes 1, 2 and 4 begin
// with 2, and 2 and 4 go on to 11; mode 3 has only 2. With bits 8 and 6 set, the next in mode 0 is
// 12.
const LessonCase kLessonCases[] = {
    {"OtherModesShowNone", 20, 0, -1},
    {"BackgroundModeShowsNone", 8, 0, -1},
    {"FirstIntroShowsHint8", 0, 0, 8},
    {"WithHint8SeenTheIntroShowsHint6", 0, 1 << 8, 6},
    {"ThenHint12", 0, (1 << 8) | (1 << 6), 12},
    {"ThenHint1", 0, (1 << 8) | (1 << 6) | (1 << 12), 1},
    {"AllIntroHintsSeen", 0, (1 << 8) | (1 << 6) | (1 << 12) | (1 << 1), -1},
    {"LearnShowsHint2", 1, 0, 2},
    {"ListeningThenHint11", 2, 1 << 2, 11},
    {"ReadingThenHint11", 4, 1 << 2, 11},
    {"WritingShowsHint2", 3, 0, 2},
    {"WritingHasNoSecondHint", 3, 1 << 2, -1},
};

class LessonHintTest : public HelpTest, public ::testing::WithParamInterface<LessonCase> { };

TEST_P(LessonHintTest, ShowsTheFirstHintOfItsModeNotSeenYet)
{
    const LessonCase& c = GetParam();
    M().gameMode = c.mode;
    M().gameHelp = c.shownBits;
    // helpMess marks that this lesson has already shown a message; left true, it would block the
    // hint.
    M().helpMess = false;
    EXPECT_EQ(M().HelpLesson(), c.expected >= 0);
    EXPECT_EQ(M().helpMess, c.expected >= 0);
    if (c.expected >= 0) {
        EXPECT_EQ(M().gameHelp, c.shownBits | (1 << c.expected));
        // This reads the section 0 text, so the cases rely on the fixture starting in that
        // section.
        EXPECT_EQ(*MessageText(M()), M().InterfaceText(screens::FindHint(c.expected)->text));
        // In mode 0 another hint may still be unseen, as 6 is after 8, yet helpMess now holds it
        // back until the next lesson.
        EXPECT_FALSE(M().HelpLesson()); // one hint per lesson
    } else {
        EXPECT_EQ(M().stateMessage, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Lessons, LessonHintTest, ::testing::ValuesIn(kLessonCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HelpTest, ALessonThatShowedSomethingOffersNoHint)
{
    M().gameMode = 0;
    M().helpMess = true; // the favourites' lessons start so
    EXPECT_FALSE(M().HelpLesson());
    // No bit is set, so the hint held back stays due for a later lesson.
    EXPECT_EQ(M().gameHelp, 0);
}

// ---- The rating prompts ----

struct VoteCase {
    const char* name;
    int iter;
    int shownBits;
    int expected; // the prompt due, or -1
};

// The first prompt, 5, is due from 801 to 3199 and the second, 7, from 3201, but only if 5 has
// been seen. At 3200 neither is due. A profile that reaches 3200 without the first prompt gets
// none, even at 9000.
const VoteCase kVoteCases[] = {
    {"TooEarly", 800, 0, -1},
    {"FirstPromptFrom801", 801, 0, 5},
    {"FirstPromptUpTo3199", 3199, 0, 5},
    {"NeverAskedBy3200IsNeverAsked", 3200, 0, -1},
    {"NeverAskedLaterIsNeverAsked", 9000, 0, -1},
    {"SecondPromptNotAt3200", 3200, 1 << 5, -1},
    {"SecondPromptFrom3201", 3201, 1 << 5, 7},
    {"SecondPromptWaitsForTheCount", 2000, 1 << 5, -1},
    {"BothSeen", 5000, (1 << 5) | (1 << 7), -1},
    {"SecondAloneSeenAsksTheFirstInItsRange", 1000, 1 << 7, 5},
};

class VoteTest : public ::testing::TestWithParam<VoteCase> { };

TEST_P(VoteTest, PicksThePromptDue)
{
    const VoteCase& c = GetParam();
    // The choice depends on the two numbers alone, so it is tested without a device.
    EXPECT_EQ(screens::RatingPromptDue(c.iter, c.shownBits), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Votes, VoteTest, ::testing::ValuesIn(kVoteCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HelpTest, TheRatingPromptShowsOnceAndTheSecondComesLater)
{
    M().gameIter = 801;
    ASSERT_TRUE(M().HelpVote());
    EXPECT_EQ(*MessageText(M()), M().InterfaceText(65));
    EXPECT_EQ(M().gameHelp, 1 << 5);
    M().MessageOff();
    // Bit 5 is now set and 801 is below the second prompt's range, so nothing is due until the
    // count grows.
    EXPECT_FALSE(M().HelpVote());
    M().gameIter = 3201;
    ASSERT_TRUE(M().HelpVote());
    EXPECT_EQ(M().gameHelp, (1 << 5) | (1 << 7));
    M().MessageOff();
    EXPECT_FALSE(M().HelpVote());
    EXPECT_EQ(M().stateMessage, 0);
}

} // namespace
} // namespace mirvella
