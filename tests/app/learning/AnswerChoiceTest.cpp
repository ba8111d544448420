// Answer choices outside the writing mode: the other phrases offered with a question, their rest
// gap in small and larger lessons, and the random display order.

#include "app/learning/AnswerChoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "app/controller/Random.h"

namespace mirvella::learning {
namespace {

PickRules AnswerRules(int gameIter, int kind = kModeLearn)
{
    PickRules rules;
    rules.part = kPartAnswer;
    rules.gMode = kind;
    rules.gameIter = gameIter;
    rules.primaryIter = 0;
    return rules;
}

// One question's choices as the generator builds them: the question stamped, then the others.
std::vector<int> ChoicesFor(int question, int gameIter, std::vector<phraseState2>& records,
    const std::vector<RatingPair>& ratings, Random& random)
{
    // The question gets the current iteration as its stamp before the others are drawn. A test
    // that calls AddAnswerPhrases itself has to set this stamp first.
    records[question].answerIter = gameIter;
    std::vector<int> choices{question};
    AddAnswerPhrases(AnswerRules(gameIter), records, ratings, random, choices);
    return choices;
}

TEST(AnswerChoiceTest, EightEntryLessonReusesLastQuestionsChoicesButNeverTwice)
{
    // Fifty seeds keep the result from resting on one lucky draw. Records are new for each seed,
    // so the second question sees only the stamps left by the first.
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        Random random(seed);
        std::vector<phraseState2> records(8);
        std::vector<RatingPair> ratings(8);
        const std::vector<int> first = ChoicesFor(0, 10, records, ratings, random);
        // Five is the question plus four others.
        ASSERT_EQ(first.size(), 5u);
        EXPECT_EQ(std::set<int>(first.begin(), first.end()).size(), 5u);

        // The next question: only 7 others remain and 3 of them were not used, so the four
        // choices must reuse at least one choice of the question before.
        const std::vector<int> second = ChoicesFor(7, 11, records, ratings, random);
        ASSERT_EQ(second.size(), 5u) << seed;
        EXPECT_EQ(std::set<int>(second.begin(), second.end()).size(), 5u) << seed;
        // Entry 7 may have been a choice of the first question. Now that it is the question, it
        // must stand in the list once and not be drawn again.
        EXPECT_EQ(std::count(second.begin(), second.end(), 7), 1) << seed;
        // Both ranges start at the second element, which leaves out the questions 0 and 7 and
        // compares only the phrases offered beside them.
        const bool reuses = std::any_of(second.begin() + 1, second.end(),
            [&](int id) { return std::find(first.begin() + 1, first.end(), id) != first.end(); });
        EXPECT_TRUE(reuses) << seed;
    }
}

TEST(AnswerChoiceTest, TenEntryLessonRestsChoicesForOneQuestion)
{
    Random random(2);
    std::vector<phraseState2> records(10);
    std::vector<RatingPair> ratings(10);
    // Entries 2–9 were offered at the previous question (gameIter 10); only 0 and 1 are rested.
    for (int i = 2; i < 10; ++i)
        records[i].answerIter = 10;
    // Iteration 3 lies far enough before 11 for entry 0 to be rested, while a stamp of 10 is only
    // one question old.
    records[0].answerIter = 3;
    const std::vector<int> choices = ChoicesFor(9, 11, records, ratings, random);
    // The question and the two rested entries, not the usual five: a lesson of ten accepts a short
    // list rather than bring back a phrase from the question before. The lesson of eight above
    // reuses them instead.
    EXPECT_EQ(choices.size(), 3u);
    EXPECT_EQ(std::set<int>(choices.begin() + 1, choices.end()), (std::set<int>{0, 1}));
}

TEST(AnswerChoiceTest, WeakestPhrasesOfTheSameKindAreOffered)
{
    Random random(3);
    std::vector<phraseState2> records(6);
    // The second number of a pair is the listening rating. Ranked by the first number, entries 0
    // and 1 would lead, so a pick by the wrong kind fails the checks below.
    std::vector<RatingPair> ratings{
        {0.0f, 0.9f}, {0.1f, 0.9f}, {0.9f, 0.0f}, {0.9f, 0.1f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
    records[5].answerIter = 20;
    std::vector<int> listening{5};
    AddAnswerPhrases(AnswerRules(20, kModeListening), records, ratings, random, listening);
    // Listening ratings: 2 (0.0) and 3 (0.1) first, then 4 (0.5), then 0 and 1 (0.9).
    ASSERT_EQ(listening.size(), 5u);
    // The two weakest are compared as a set, which leaves their order open. The last place is not
    // checked, because entries 0 and 1 tie at 0.9 and either may take it.
    EXPECT_EQ(std::set<int>(listening.begin() + 1, listening.begin() + 3), (std::set<int>{2, 3}));
    EXPECT_EQ(listening[3], 4);
}

TEST(AnswerChoiceTest, AOnePhraseLessonHasOnlyTheQuestion)
{
    Random random(4);
    std::vector<phraseState2> records(1);
    std::vector<RatingPair> ratings(1);
    // With no other phrase to offer, the list stays at the question alone and is not padded with
    // repeats.
    EXPECT_EQ(ChoicesFor(0, 5, records, ratings, random), std::vector<int>{0});
}

TEST(AnswerChoiceTest, PhrasesSectionOffersTheThreeVariants)
{
    EXPECT_EQ(VariantChoices(), (std::vector<int>{0, 1, 2}));
}

struct ModeCase {
    const char* name;
    int gameMode;
    bool hasChoices;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes, so it has to stay in the namespace of ModeCase.
void PrintTo(const ModeCase& c, std::ostream* os)
{
    *os << c.name;
}

const ModeCase kModeCases[] = {
    {"IntroShowsTheQuestionAlone", kModeIntro, false},
    {"WritingOffersPieces", kModeWriting, false},
    {"BackgroundIntroAsksNothing", 8, false},
    {"Learn", kModeLearn, true},
    {"Listening", kModeListening, true},
    {"Reading", kModeReading, true},
    {"UnlockCheck", kModeUnlockCheck, true},
    {"StarCheck", kModeStarCheck, true},
};

class AnswerModeTest : public ::testing::TestWithParam<ModeCase> { };

TEST_P(AnswerModeTest, OffersChoicesInTheRightModes)
{
    EXPECT_EQ(HasAnswerChoices(GetParam().gameMode), GetParam().hasChoices);
}

INSTANTIATE_TEST_SUITE_P(AnswerChoice, AnswerModeTest, ::testing::ValuesIn(kModeCases),
    [](const auto& info) { return info.param.name; });

TEST(AnswerChoiceTest, DisplayOrderIsAPermutationThatPutsEveryChoiceEverywhere)
{
    Random random(5);
    const std::vector<int> choices{4, 8, 15, 16, 23};
    std::vector<std::set<int>> seenAt(choices.size());
    // With an even shuffle a given choice misses a given place in all 500 draws with a chance of
    // 0.8 to the power 500, practically zero. The check below can therefore demand all five
    // choices at each of the five places, and the fixed seed makes the run repeatable.
    for (int i = 0; i < 500; ++i) {
        std::vector<int> order = DrawDisplayOrder(choices, random);
        ASSERT_TRUE(
            std::is_permutation(order.begin(), order.end(), choices.begin(), choices.end()));
        for (size_t p = 0; p < order.size(); ++p)
            seenAt[p].insert(order[p]);
    }
    for (const auto& seen : seenAt)
        EXPECT_EQ(seen.size(), choices.size());
    EXPECT_TRUE(DrawDisplayOrder({}, random).empty());
}

TEST(AnswerChoiceTest, SameSeedGivesTheSameOrder)
{
    Random a(42);
    Random b(42);
    const std::vector<int> choices{0, 1, 2, 3, 4};
    // Equal only while the order takes its randomness from the generator passed in and from no
    // other source.
    EXPECT_EQ(DrawDisplayOrder(choices, a), DrawDisplayOrder(choices, b));
}

} // namespace
} // namespace mirvella::learning
