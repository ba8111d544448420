// The phrase pick of the review schedule: rest gaps, ratings, the least-recent order and the
// weighted draw, on small lessons with a seeded random source.

#include "app/learning/QuestionChoice.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/controller/Random.h"

namespace mirvella::learning {
namespace {

// Tests build a small lesson, describe the moment of the pick with PickRules and check either one
// pick or the share each entry gets over thousands of draws. A pick passes through stages that are
// also tested alone: the rating of a phrase, the least-recent order and the weighted draw. Seeds
// are fixed, so a share is the same on every run and the tolerances only cover sampling error.
// Records and ratings are parallel lists, and the id of a pick is an index into both.
struct Lesson {
    std::vector<phraseState2> records;
    std::vector<RatingPair> ratings;
};

Lesson FreshLesson(int entries)
{
    return {std::vector<phraseState2>(entries), std::vector<RatingPair>(entries)};
}

// The lesson began at primaryIter and the pick is made at gameIter. A question stamp above
// primaryIter therefore means the phrase was asked in this lesson. Tests that want an answer
// choice instead change the part afterwards.
PickRules QuestionRules(int gMode, int gameIter, int primaryIter, int levelTotal = 0)
{
    PickRules rules;
    rules.part = kPartQuestion;
    rules.gMode = gMode;
    rules.gameIter = gameIter;
    rules.primaryIter = primaryIter;
    rules.levelTotal = levelTotal;
    return rules;
}

// How often each entry is picked over many draws of one seeded source.
std::vector<int> PickCounts(const PickRules& rules, const Lesson& lesson, int draws)
{
    Random random(7);
    std::vector<int> counts(lesson.records.size(), 0);
    for (int i = 0; i < draws; ++i) {
        auto pick = PickPhrase(rules, lesson.records, lesson.ratings, random);
        if (pick)
            ++counts[pick->id];
    }
    return counts;
}

// --- The weighted draw ---

struct WeightedCase {
    const char* name;
    std::vector<int> weights;
    int r;
    int expected;
};

void PrintTo(const WeightedCase& c, std::ostream* os)
{
    *os << c.name;
}

// The draw runs from 0 to the sum of the weights less one, and the first entry whose running sum
// exceeds it wins. With 7 and 3 the sums are 7 and 10: a draw of 6 gives entry 0, while 7 and 9
// give entry 1. If no sum exceeds the draw, as with all zeros, the result is position 0.
const WeightedCase kWeightedCases[] = {
    {"AllZeroWeightsGiveTheFirst", {0, 0, 0}, 0, 0},
    {"ZeroWeightIsPassedOver", {0, 5}, 0, 1},
    {"DrawBelowFirstWeightPicksFirst", {7, 3}, 6, 0},
    {"DrawAtFirstWeightPicksSecond", {7, 3}, 7, 1},
    {"LastDrawPicksLast", {7, 3}, 9, 1},
    {"ThirdOfThree", {1, 1, 1}, 2, 2},
};

class WeightedPositionTest : public ::testing::TestWithParam<WeightedCase> { };

TEST_P(WeightedPositionTest, PicksFirstRunningSumAboveTheDraw)
{
    const auto& c = GetParam();
    EXPECT_EQ(WeightedPosition(c.weights, c.r), c.expected);
}

INSTANTIATE_TEST_SUITE_P(QuestionChoice, WeightedPositionTest, ::testing::ValuesIn(kWeightedCases),
    [](const auto& info) { return info.param.name; });

TEST(QuestionChoiceTest, EqualRatingsWithStampsFiveAndNineSplitSevenToThree)
{
    // Both rested (asked before this lesson began); weights 12 − 5 = 7 and 12 − 9 = 3.
    Lesson lesson = FreshLesson(2);
    lesson.records[0].questionIter = 9;
    lesson.records[1].questionIter = 5;
    const auto counts = PickCounts(QuestionRules(kModeReading, 12, 10), lesson, 20000);
    // With 20000 draws the standard error is about 0.003, so 0.02 leaves ample room.
    EXPECT_NEAR(counts[1] / 20000.0, 0.7, 0.02);
    EXPECT_NEAR(counts[0] / 20000.0, 0.3, 0.02);
}

TEST(QuestionChoiceTest, NeverAskedPhraseAlmostAlwaysWinsAgainstRecentOnes)
{
    // Weights 100, 5 and 2 at gameIter 100.
    Lesson lesson = FreshLesson(3);
    lesson.records[0].questionIter = 95;
    lesson.records[1].questionIter = 0;
    lesson.records[2].questionIter = 98;
    // The lesson begins at 99, after all three stamps, so even the phrase asked at 98 is not
    // resting and takes part with weight 2.
    const auto counts = PickCounts(QuestionRules(kModeReading, 100, 99), lesson, 10000);
    EXPECT_NEAR(counts[1] / 10000.0, 100.0 / 107.0, 0.01);
}

TEST(QuestionChoiceTest, OnlyTheThreeLeastRecentShareTheDraw)
{
    Lesson lesson = FreshLesson(5);
    const int stamps[] = {40, 10, 50, 20, 30};
    for (int i = 0; i < 5; ++i)
        lesson.records[i].questionIter = stamps[i];
    // The three smallest stamps are 10, 20 and 30, held by entries 1, 3 and 4. At 60 they weigh
    // 50, 40 and 30, so entry 1 should lead entry 4 by about 5 to 3, and the stamps 40 and 50
    // never reach the draw.
    const auto counts = PickCounts(QuestionRules(kModeReading, 60, 55), lesson, 5000);
    EXPECT_EQ(counts[0], 0);
    EXPECT_EQ(counts[2], 0);
    EXPECT_GT(counts[1], counts[4]);
    EXPECT_GT(counts[3], 0);
    EXPECT_GT(counts[4], 0);
}

TEST(QuestionChoiceTest, LowestRatingWinsOverAnyStamp)
{
    Lesson lesson = FreshLesson(3);
    // Reading looks at the first rating of each pair, so entry 1 counts as 0.2 despite its 0.9 for
    // listening. The lowest rating is settled before stamps are weighed, which is why it takes all
    // 200 draws and not just a larger share.
    lesson.ratings = {{0.4f, 0.0f}, {0.2f, 0.9f}, {0.6f, 0.0f}};
    lesson.records[1].questionIter = 7; // the most recent, still rested
    const auto counts = PickCounts(QuestionRules(kModeReading, 20, 10), lesson, 200);
    EXPECT_EQ(counts[1], 200);
}

// --- Least recent first ---

struct OrderCase {
    const char* name;
    std::vector<int> stamps; // answerIter of entries 0, 1, ...
    std::vector<int> expectedFront;
};

void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.name;
}

// Ties must keep their order, so equal stamps of 5 leave 0, 1, 2 as they were. A stamp of 0 means
// never used and sorts first without special treatment.
const OrderCase kOrderCases[] = {
    {"SingleCandidateStays", {4}, {0}},
    {"TwoAreSorted", {9, 5}, {1, 0}},
    {"SmallestThreeComeFirstAscending", {9, 5, 7, 1, 8}, {3, 1, 2}},
    {"EqualStampsKeepTheirOrder", {5, 5, 5}, {0, 1, 2}},
    {"NeverUsedComesFirst", {3, 0, 2}, {1, 2, 0}},
};

class LeastRecentTest : public ::testing::TestWithParam<OrderCase> { };

TEST_P(LeastRecentTest, FrontHoldsTheSmallestStamps)
{
    const auto& c = GetParam();
    std::vector<phraseState2> records(c.stamps.size());
    std::vector<int> candidates;
    for (size_t i = 0; i < c.stamps.size(); ++i) {
        records[i].answerIter = c.stamps[i];
        candidates.push_back(static_cast<int>(i));
    }
    // The answer part makes the order follow answerIter, the stamp filled in above; the question
    // part would go by questionIter.
    BringLeastRecentForward(candidates, records, kPartAnswer);
    // Only the front is promised. The five-stamp row checks three places, and whatever order the
    // rest is in does not matter.
    candidates.resize(c.expectedFront.size());
    EXPECT_EQ(candidates, c.expectedFront);
}

INSTANTIATE_TEST_SUITE_P(QuestionChoice, LeastRecentTest, ::testing::ValuesIn(kOrderCases),
    [](const auto& info) { return info.param.name; });

// --- Ratings and kinds ---

struct RateCase {
    const char* name;
    int gMode;
    bool isQuestion;
    RatingPair pair;
    float rating;
    int kind; // the kind before any flip
};

void PrintTo(const RateCase& c, std::ostream* os)
{
    *os << c.name;
}

// In learn mode a high enough text rating x brings in the listening rating y, mapped to d = 0.7 +
// 0.3y. If d is below x the phrase is a listening one rated d; otherwise it stays text rated x. So
// 0.9 and 0.5 give d = 0.85 and listening, while 0.8 and 1.0 give d = 1 and text at 0.8. At x =
// 0.6 listening is not looked at.
const RateCase kRateCases[] = {
    {"ListeningModeUsesTheListeningRating", kModeListening, true, {0.9f, 0.2f}, 0.2f,
        kListeningQuestion},
    {"ReadingModeUsesTheTextRating", kModeReading, true, {0.9f, 0.2f}, 0.9f, kTextQuestion},
    {"LearnBelowThresholdIgnoresListening", kModeLearn, true, {0.6f, 0.0f}, 0.6f, kTextQuestion},
    {"LearnFullTextMapsListeningIntoTheBand", kModeLearn, true, {1.0f, 0.0f}, 0.7f,
        kListeningQuestion},
    {"LearnMappedAboveTextKeepsTextRating", kModeLearn, false, {0.8f, 1.0f}, 0.8f, kTextQuestion},
    {"AnswerChoiceOfWellReadPhraseIsListening", kModeLearn, false, {0.9f, 0.5f}, 0.85f,
        kListeningQuestion},
};

class RateForChoiceTest : public ::testing::TestWithParam<RateCase> { };

TEST_P(RateForChoiceTest, GivesRatingAndKind)
{
    const auto& c = GetParam();
    // The last row's pair does flip when it is a question, as the next test shows; it is fixed
    // here because it is an answer choice.
    Random random(1);
    // Every case here is out of reach of the flip, so every draw gives the same answer.
    for (int i = 0; i < 50; ++i) {
        RatedKind rated = RateForChoice(c.gMode, c.isQuestion, c.pair, random);
        EXPECT_FLOAT_EQ(rated.rating, c.rating);
        EXPECT_EQ(rated.kind, c.kind);
    }
}

INSTANTIATE_TEST_SUITE_P(QuestionChoice, RateForChoiceTest, ::testing::ValuesIn(kRateCases),
    [](const auto& info) { return info.param.name; });

TEST(QuestionChoiceTest, LearnQuestionOfWellReadPhraseFlipsToTextWithTheGivenChance)
{
    // x = 0.9, y = 0.5: d = 0.85, listening; the draw in [0, M], M = 1 − 0.05 / 0.3 × 0.5, flips
    // it to text when above 0.5.
    Random random(3);
    // The 0.05 is the distance between x and d, and 0.3 is the width of the band. The bound comes
    // to about 0.917, so the flip chance is 0.417 / 0.917, about 0.45.
    const double bound = 1.0 - 0.05 / 0.3 * 0.5;
    const double flipChance = (bound - 0.5) / bound;
    int text = 0;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        RatedKind rated = RateForChoice(kModeLearn, true, {0.9f, 0.5f}, random);
        // The flip changes only the kind; the rating stays at d even when the question becomes
        // text.
        EXPECT_FLOAT_EQ(rated.rating, 0.85f);
        text += rated.kind == kTextQuestion;
    }
    EXPECT_NEAR(text / static_cast<double>(draws), flipChance, 0.015);
}

TEST(QuestionChoiceTest, LearnQuestionWithTextAheadOfMappedFlipsToListeningSometimes)
{
    // x = 0.75, y = 0.5: d = 0.85 ≥ x, text by rule; the flip makes it listening now and then.
    Random random(4);
    int listening = 0;
    for (int i = 0; i < 5000; ++i)
        listening += RateForChoice(kModeLearn, true, {0.75f, 0.5f}, random).kind;
    EXPECT_GT(listening, 1000);
    EXPECT_LT(listening, 4000);
}

// --- Whole picks ---

TEST(QuestionChoiceTest, EmptyLessonPicksNothing)
{
    Random random(1);
    // No entries means an empty result, which callers must test before they use the pick.
    EXPECT_FALSE(PickPhrase(QuestionRules(kModeLearn, 1, 0), {}, {}, random));
}

TEST(QuestionChoiceTest, KnownPhrasesAreNeverAskedButMayBeChoices)
{
    Lesson lesson = FreshLesson(2);
    lesson.records[0].state = 1;
    lesson.records[1].state = 1;
    Random random(1);
    EXPECT_FALSE(
        PickPhrase(QuestionRules(kModeReading, 5, 4), lesson.records, lesson.ratings, random));
    // The same lesson and moment with only the part changed, so the difference in result comes
    // from the part alone.
    PickRules answer = QuestionRules(kModeLearn, 5, 4);
    answer.part = kPartAnswer;
    EXPECT_TRUE(PickPhrase(answer, lesson.records, lesson.ratings, random));
}

TEST(QuestionChoiceTest, AQuestionRestsForThreeOtherQuestions)
{
    Lesson lesson = FreshLesson(1);
    lesson.records[0].questionIter = 10; // asked in this lesson, which began at 6
    Random random(1);
    // With a single entry nothing else can be picked, so the result shows directly whether it
    // rests. Asked at 10, it is held back at 11, 12 and 13 and is free at 14, when the distance
    // reaches 4.
    for (int gameIter = 11; gameIter <= 13; ++gameIter)
        EXPECT_FALSE(PickPhrase(
            QuestionRules(kModeReading, gameIter, 6), lesson.records, lesson.ratings, random))
            << gameIter;
    EXPECT_TRUE(
        PickPhrase(QuestionRules(kModeReading, 14, 6), lesson.records, lesson.ratings, random));
}

TEST(QuestionChoiceTest, LearnModeEndsWhenEverythingIsFullyRatedBelowOneHundred)
{
    Lesson lesson = FreshLesson(2);
    lesson.ratings = {{1.0f, 1.0f}, {1.0f, 1.0f}};
    Random random(1);
    // The limit is on levelTotal: 99 ends the lesson, while 100 lets the same fully rated phrases
    // come up again.
    EXPECT_FALSE(
        PickPhrase(QuestionRules(kModeLearn, 5, 4, 99), lesson.records, lesson.ratings, random));
    EXPECT_TRUE(
        PickPhrase(QuestionRules(kModeLearn, 5, 4, 100), lesson.records, lesson.ratings, random));
    // Other modes go on reviewing.
    EXPECT_TRUE(
        PickPhrase(QuestionRules(kModeReading, 5, 4, 99), lesson.records, lesson.ratings, random));
}

TEST(QuestionChoiceTest, OncePerLessonModesAskEachPhraseOnceUniformly)
{
    Lesson lesson = FreshLesson(4);
    lesson.records[2].questionIter = 21; // already asked in this lesson (began at 20)
    lesson.ratings[3] = {0.0f, 0.0f};
    lesson.ratings[0] = {0.9f, 0.9f}; // ratings play no part
    // Entry 2 has stamp 21, above the start at 20, so it is out for the whole lesson and not just
    // for a rest. The other three should get about 3000 of the 9000 draws each, whatever their
    // ratings.
    const auto counts = PickCounts(QuestionRules(kModeUnlockCheck, 22, 20), lesson, 9000);
    EXPECT_EQ(counts[2], 0);
    for (int i : {0, 1, 3})
        EXPECT_NEAR(counts[i] / 9000.0, 1.0 / 3.0, 0.03) << i;

    // Once every stamp lies after the start nothing is left to ask, and the empty pick is what
    // ends such a lesson.
    for (auto& record : lesson.records)
        record.questionIter = 21;
    Random random(1);
    EXPECT_FALSE(
        PickPhrase(QuestionRules(kModeIntro, 22, 20), lesson.records, lesson.ratings, random));
}

TEST(QuestionChoiceTest, StarCheckListensWithChanceKOverN)
{
    Lesson lesson = FreshLesson(40);
    int first = 0;
    int last = 0;
    // Reseeds on each call, so both counts start from the same random sequence and differ only
    // through gameIter. Here k is gameIter less the start at 100, and n is the 40 entries: 101
    // gives 1/40, and 140 gives 40/40, so every draw listens.
    const auto count = [&](int gameIter) {
        Random random(11);
        int listening = 0;
        for (int i = 0; i < 4000; ++i)
            listening += PickPhrase(QuestionRules(kModeStarCheck, gameIter, 100), lesson.records,
                lesson.ratings, random)
                             ->mode;
        return listening;
    };
    first = count(101);
    last = count(140);
    EXPECT_NEAR(first / 4000.0, 1.0 / 40.0, 0.01);
    EXPECT_EQ(last, 4000);
    // The unlock check asks text questions only.
    Random random(11);
    EXPECT_EQ(PickPhrase(
                  QuestionRules(kModeUnlockCheck, 140, 100), lesson.records, lesson.ratings, random)
                  ->mode,
        kTextQuestion);
}

TEST(QuestionChoiceTest, StampsBeyondTheCounterWeighNothingInsteadOfBreakingTheDraw)
{
    // Stored stamps are outside data; a stamp above gameIter must not give a negative weight.
    Lesson lesson = FreshLesson(2);
    lesson.records[0].answerIter = 0;
    lesson.records[1].answerIter = 0;
    lesson.records[0].questionIter = 2000000000;
    lesson.records[1].questionIter = 1999999999;
    Random random(5);
    // The start is set above both stamps so that they count as asked before the lesson and stay in
    // the draw. Plain subtraction would weigh them near minus two billion; held at zero, they fall
    // under the all-zero rule, which still gives a pick.
    PickRules rules = QuestionRules(kModeReading, 50, 2000000001);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(PickPhrase(rules, lesson.records, lesson.ratings, random));
}

// --- Reversal ---

struct ReverseCase {
    const char* name;
    int gameMode;
    int questionKind;
    int setting;
    double expectedShare;
};

void PrintTo(const ReverseCase& c, std::ostream* os)
{
    *os << c.name;
}

// Reversal is possible only for text questions in modes that allow it; the setting then picks the
// chance from a table. Settings outside the table are clamped: 99 acts like 6 and always reverses,
// -3 acts like 0 and never does.
const ReverseCase kReverseCases[] = {
    {"ListeningQuestionsAreNeverReversed", kModeLearn, kListeningQuestion, 6, 0.0},
    {"ListeningModeIsNeverReversed", kModeListening, kTextQuestion, 6, 0.0},
    {"WritingIsNeverReversed", kModeWriting, kTextQuestion, 6, 0.0},
    {"SettingZeroNeverReverses", kModeLearn, kTextQuestion, 0, 0.0},
    {"SettingSixAlwaysReversesLearn", kModeLearn, kTextQuestion, 6, 1.0},
    {"SettingSixAlwaysReversesReading", kModeReading, kTextQuestion, 6, 1.0},
    {"SettingFourReversesHalf", kModeReading, kTextQuestion, 4, 0.5},
    {"SettingBeyondTheTableTakesItsEnd", kModeLearn, kTextQuestion, 99, 1.0},
    {"NegativeSettingTakesTheStart", kModeLearn, kTextQuestion, -3, 0.0},
};

class ReverseTest : public ::testing::TestWithParam<ReverseCase> { };

TEST_P(ReverseTest, ReversesWithTheSettingsChance)
{
    const auto& c = GetParam();
    Random random(9);
    int reversed = 0;
    for (int i = 0; i < 4000; ++i)
        reversed += DrawReverse(c.gameMode, c.questionKind, c.setting, random);
    EXPECT_NEAR(reversed / 4000.0, c.expectedShare, 0.03);
}

INSTANTIATE_TEST_SUITE_P(QuestionChoice, ReverseTest, ::testing::ValuesIn(kReverseCases),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace mirvella::learning
