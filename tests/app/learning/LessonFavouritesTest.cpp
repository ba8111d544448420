// The favourites in play: a phrase put into them from an intro (and the count limits), the
// favourites played as a level of their own with the answers going back into their levels, and
// emptying them. Also the messages of a lesson that has nothing to ask.
#include <gtest/gtest.h>

#include "app/learning/FavouritesText.h"
#include "tests/app/learning/LessonFixture.h"
#include "tests/support/MessageProbe.h"

namespace mirvella::testing {
namespace {

std::string FavText()
{
    return persistence::FavKey(0, kDest, 0);
}

class LessonFavouritesTest : public LessonPlayTest { };

TEST_F(LessonFavouritesTest, AFavouritesLessonSavesItsAnswersIntoTheirLevels)
{
    prefs->WriteString(FavText(), "1=000FC,001H"); // level 0: phrases 5 and 2; level 1: phrase 7
    LoadCatalogue();
    M().gameLessonSize = 0;
    StartLesson(991, 1);
    ASSERT_EQ(M().state, 135);
    ASSERT_EQ(M().phrasesLoc, (std::vector<int>{5, 2, 1007}));
    for (int k = 0; k < 8 && M().state == 135; ++k) {
        ASSERT_TRUE(AwaitQuestion() || M().state == 145);
        if (M().state == 145)
            break;
        Observe();
        const int iter = M().gameIter;
        ASSERT_TRUE(TapAnswer(M().gameQuestion));
        Record(M().gameQuestion, true);
        ASSERT_TRUE(AwaitNext(iter));
    }
    ASSERT_TRUE(RunUntil([this] { return M().state == 145; }));
    EXPECT_FALSE(asked.empty());
    ExpectStored(0, 30);
    ExpectStored(1, 30);
    EXPECT_TRUE(hintsShown.empty()) << "the favourites show no hints";
    // The favourites' record follows the saved ratings of its three phrases.
    std::vector<RatingPair> pairs;
    for (int loc : {5, 2, 1007}) {
        const Expected& e = exp[loc];
        phraseState2 r;
        r.learn = e.learn;
        r.listen = e.listen;
        r.btime = e.answered ? M().Now() : 0;
        pairs.push_back(learning::RateRecord(r, M().Now(), learning::MakeTimeGrid()));
    }
    EXPECT_EQ(M().favState.total, learning::LevelProgress(pairs).total);
}

TEST_F(LessonFavouritesTest, MarkingKnownInAFavouritesIntroOnlyTakesThePhraseOut)
{
    prefs->WriteString(FavText(), "1=000FC,001H");
    LoadCatalogue();
    StartLesson(991, 0);
    ASSERT_EQ(M().state, 135);
    ASSERT_TRUE(RunUntil([this] { return M().state == 135 && M().questionState >= 2; }));
    const int loc = M().phrasesLoc[static_cast<size_t>(M().gameQuestion)];
    const int iter = M().gameIter;
    ASSERT_TRUE(Tap("Button_next"));
    std::vector<std::vector<int>> left(static_cast<size_t>(kSection0Levels));
    left[0] = {5, 2};
    left[1] = {7};
    auto& list = left[static_cast<size_t>(loc / 1000)];
    list.erase(std::find(list.begin(), list.end(), loc % 1000));
    EXPECT_EQ(prefs->ReadString(FavText(), ""), learning::FormatFavourites(iter, left));
    ASSERT_TRUE(RunUntil([this] { return M().state == 125; })) << "an intro ends in the mode list";
    const std::vector<phraseState2> stored = Stored(loc / 1000);
    ASSERT_EQ(stored.size(), 30u);
    EXPECT_EQ(stored[static_cast<size_t>(loc % 1000)].state, 0) << "not known in its level";
    EXPECT_TRUE(hintsShown.empty());
}

// Adding the intro's phrase with `before` favourites already held.
struct FavCase {
    const char* name;
    int before;
    bool added;
    int message; // the interface text shown, 0 for none
};
const FavCase kFavCases[] = {
    {"TheFullFavouritesRefuseIt", 1500, false, 182},
    {"TheHundredAndFirstShowsTheHint", 100, true, 180},
    {"TheHundredthIsAddedSilently", 99, true, 0},
};
class FavouriteAddTest : public LessonPlayTest, public ::testing::WithParamInterface<FavCase> { };

TEST_P(FavouriteAddTest, FollowsTheCountLimits)
{
    const FavCase& c = GetParam();
    LoadCatalogue();
    autoCloseHints = false;
    M().gameHelp = 0xffff & ~(1 << 13); // every hint shown but the favourites one
    StartLesson(0, 0);
    for (int n = 0; n < c.before; ++n) // spread over levels 2–31; only their count matters
        M().favLevels[static_cast<size_t>(2 + n % 30)].push_back(n / 30);
    for (size_t l = 0; l < M().favLevels.size(); ++l)
        M().favStates[l].resize(M().favLevels[l].size());
    ASSERT_TRUE(RunUntil([this] { return M().state == 135 && M().questionState >= 2; }));
    const int phrase = M().gameQuestion;
    const int iter = M().gameIter;
    M().PlayActionFav();
    const auto& level0 = M().favLevels[0];
    EXPECT_EQ(std::find(level0.begin(), level0.end(), phrase) != level0.end(), c.added);
    EXPECT_EQ(M().gameProgress, c.added ? 1 : 0);
    if (c.message == 0) {
        EXPECT_EQ(M().stateMessage, 0);
    } else {
        ASSERT_EQ(M().stateMessage, 1);
        EXPECT_EQ(*mirvella::testing::MessageText(M()), M().InterfaceText(c.message));
        ASSERT_EQ(mirvella::testing::MessageButtons(M()).size(), 1u);
        mirvella::testing::PressMessageButton(M(), 0);
    }
    // Whatever the message, the lesson goes on to the next phrase unless the add was refused.
    EXPECT_EQ(M().gameIter != iter, c.added);
    EXPECT_EQ(M().stateMessage, 0);
    if (c.added) {
        EXPECT_EQ(prefs->ReadString(FavText(), "").rfind(std::to_string(iter) + "=", 0), 0u);
    }
    EXPECT_EQ((prefs->ReadInt("0_help", 0) >> 13) & 1, c.message == 180 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Limits, FavouriteAddTest, ::testing::ValuesIn(kFavCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LessonFavouritesTest, ClearingEmptiesAndStoresTheFavourites)
{
    prefs->WriteString(FavText(), "1=000FC,001H");
    LoadCatalogue();
    M().FrameStep(false); // the list the load goes on to, where the favourites are cleared
    M().gameIter = 40;
    M().FavClear();
    ASSERT_EQ(M().stateMessage, 1);
    EXPECT_EQ(*mirvella::testing::MessageText(M()), M().InterfaceText(171));
    mirvella::testing::PressMessageButton(M(), 1); // cancel: nothing changes
    EXPECT_EQ(M().favLevels[0].size(), 2u);
    M().FavClear();
    mirvella::testing::PressMessageButton(M(), 0);
    EXPECT_EQ(M().stateMessage, 0);
    EXPECT_TRUE(M().favLevels[0].empty());
    EXPECT_TRUE(M().favLevels[1].empty());
    EXPECT_EQ(prefs->ReadString(FavText(), ""), "40=");
    EXPECT_EQ(M().state, 100);
}

// A lesson with nothing to ask stops with a message; only an ordinary level offers the restore.
struct StopCase {
    const char* name;
    int level;
    int mode;
    int text;
    bool restore;
};
const StopCase kStopCases[] = {
    {"AKnownLevelOffersTheRestore", 0, 0, 69, true},
    {"AKnownSegmentOnlyLeaves", 0, 10, 86, false},
    {"EmptyFavouritesOnlyLeave", 991, 1, 69, false},
};
class LessonStopTest : public LessonPlayTest, public ::testing::WithParamInterface<StopCase> { };

TEST_P(LessonStopTest, ShowsItsMessage)
{
    const StopCase& c = GetParam();
    std::vector<phraseState2> known(30);
    for (auto& r : known)
        r.state = 1;
    for (int level = 0; level < 4; ++level)
        StoreRecords(level, known);
    LoadCatalogue();
    StartLesson(c.level, c.mode);
    ASSERT_EQ(M().state, 133);
    ASSERT_EQ(M().stateMessage, 1);
    EXPECT_EQ(*mirvella::testing::MessageText(M()), M().InterfaceText(c.text));
    ASSERT_EQ(mirvella::testing::MessageButtons(M()).size(), c.restore ? 2u : 1u);
    EXPECT_EQ(mirvella::testing::MessageButtons(M()).back(), M().InterfaceText(54));
    if (c.restore) {
        mirvella::testing::PressMessageButton(M(), 0);
        EXPECT_EQ(M().state, 130);
        EXPECT_EQ(Stored(0)[0].state, 0) << "the level's known phrases start afresh";
    } else {
        mirvella::testing::PressMessageButton(M(), 0);
        EXPECT_EQ(M().state, c.mode == 10 ? 110 : 120);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LessonStopTest, ::testing::ValuesIn(kStopCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mirvella::testing
