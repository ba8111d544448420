/*
 * Checks the arithmetic that turns answer histories into ratings and level progress. An answer is
 * one byte, twice an index into a grid of ages plus 1 if it was right, and the ages count back
 * from the record's btime. Appending adds to one of the two histories, rebasing moves the ages on
 * to a new btime, and rating weighs each answer by its age. The histories run from oldest to
 * newest, and conversion and rebasing rely on that order to keep the indexes from rising. Times
 * are fixed numbers, so no result depends on the real clock.
 */
#include "app/learning/Ratings.h"

#include <gtest/gtest.h>

#include <string>

namespace mirvella::learning {
namespace {

const TimeGrid kGrid = MakeTimeGrid();
// A fixed clock in seconds. The conversion test stores times doubled plus one, and 600000001 still
// fits a 32-bit int.
constexpr int kNow = 300000000;
constexpr int kDay = 86400;

// `ptime` is an age in seconds and `id` the highest index the search may return.
struct IntervalCase {
    const char* name;
    int64_t ptime;
    int id;
    int expected;
};

void PrintTo(const IntervalCase& c, std::ostream* os)
{
    *os << c.name;
}

// The steps are inclusive: 1080000 seconds give 24 and one second less gives 23. The bound wins
// over the age, so 10800 seconds, normally index 2, give 1 when `id` is 1. An `id` of 400 is cut
// to the last entry, 127.
const IntervalCase kIntervalCases[] = {
    {"NegativeIdGivesZero", 5000, -1, 0},
    {"BelowTheFirstStepGivesZero", 3599, 127, 0},
    {"BetweenFirstAndSecondStep", 5000, 127, 1},
    {"ExactGridValue", 10800, 127, 2},
    {"TheLastEntry", 29260800, 127, 127},
    {"BeyondTheGridStaysAtTheLast", 999999999, 127, 127},
    {"BoundLimitsTheIndex", 10800, 1, 1},
    {"BoundZero", 29260800, 0, 0},
    {"TwelveAndAHalfDays", 1080000, 127, 24},
    {"JustBelowEntry24", 1079999, 127, 23},
    {"NegativeAgeGivesZero", -50, 127, 0},
    {"IdPastTheGridSearchesFromItsEnd", 29260800, 400, 127},
};

class TimeIntervalTest : public ::testing::TestWithParam<IntervalCase> { };
TEST_P(TimeIntervalTest, MatchesTable)
{
    EXPECT_EQ(TimeInterval(kGrid, GetParam().ptime, GetParam().id), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Ratings, TimeIntervalTest, ::testing::ValuesIn(kIntervalCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RatingsTest, TimeIntervalIsTheLargestFittingIndexForEveryAge)
{
    // Compares the search with a plain scan of the grid. The step of 7919 seconds shares no factor
    // with an hour, so the ages fall at changing distances from full hours, and the range runs
    // past the last entry at 29260800.
    for (int64_t age = 0; age < 30000000; age += 7919) {
        int expected = 0;
        for (int j = 0; j < kTimeGridSize; ++j)
            if (kGrid[j] <= age)
                expected = j;
        ASSERT_EQ(TimeInterval(kGrid, age, 127), expected) << age;
    }
}

struct WeightCase {
    const char* name;
    int64_t age;
    float weight;
};

void PrintTo(const WeightCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each limit belongs to the older band: 259199 seconds still weigh 1.0, while 259200, exactly
// three days, weigh 0.8.
const WeightCase kWeightCases[] = {
    {"NegativeAgeWeighsFull", -10, 1.0f},
    {"JustUnderThreeDays", 259199, 1.0f},
    {"ExactlyThreeDays", 259200, 0.8f},
    {"ExactlyTenDays", 864000, 0.64f},
    {"ExactlyThirtyDays", 2592000, 0.51f},
    {"ExactlyNinetyDays", 7776000, 0.40f},
    {"LastSecondUnder180Days", 15551999, 0.40f},
    {"Exactly180Days", 15552000, 0.33f},
};

class AgeWeightTest : public ::testing::TestWithParam<WeightCase> { };
TEST_P(AgeWeightTest, MatchesTable)
{
    EXPECT_EQ(AgeWeight(GetParam().age), GetParam().weight);
}
INSTANTIATE_TEST_SUITE_P(Ratings, AgeWeightTest, ::testing::ValuesIn(kWeightCases),
    [](const auto& info) { return std::string(info.param.name); });

struct RatingCase {
    const char* name;
    std::vector<uint8_t> history;
    int btime;
    float expected;
};

void PrintTo(const RatingCase& c, std::ostream* os)
{
    *os << c.name;
}

// A right answer is worth 0.2 times its age weight. Five right answers from 100 days ago give 5 *
// 0.2 * 0.4 = 0.4, and byte 49 (index 24, right) gives 0.2 * 0.64 = 0.128. A wrong answer after
// two right ones lowers their 0.4 to 0.32.
const RatingCase kRatingCases[] = {
    {"EmptyHistoryRatesZero", {}, kNow, 0.0f},
    {"OneWrongRatesZero", {0}, kNow, 0.0f},
    {"WrongThenRightRatesOneFifth", {0, 1}, kNow, 0.2f},
    {"RightRightWrong", {1, 1, 0}, kNow, 0.32f},
    {"FourRecentRightAnswers", {1, 1, 1, 1}, kNow, 0.8f},
    {"FiveRecentRightAnswersAreFull", {1, 1, 1, 1, 1}, kNow, 1.0f},
    {"SixRecentRightAnswersStayFull", {1, 1, 1, 1, 1, 1}, kNow, 1.0f},
    {"FiveRightHundredDaysOld", {1, 1, 1, 1, 1}, kNow - 100 * kDay, 0.4f},
    {"FiveRightTwoHundredDaysOld", {1, 1, 1, 1, 1}, kNow - 200 * kDay, 0.33f},
    // Index 24 is 12.5 days before the time base: weight 0.64.
    {"GridAgeCountsFromTheTimeBase", {24 * 2 + 1}, kNow, 0.128f},
    {"ClockBeforeTheTimeBaseWeighsFull", {1}, kNow + 5 * kDay, 0.2f},
};

class PhraseRatingTest : public ::testing::TestWithParam<RatingCase> { };
TEST_P(PhraseRatingTest, MatchesTable)
{
    // The rating is calculated in floating point, so a small tolerance is allowed, unlike the age
    // weights above, which must match exactly.
    EXPECT_NEAR(
        PhraseRating(kNow, GetParam().btime, GetParam().history, kGrid), GetParam().expected, 1e-6);
}
INSTANTIATE_TEST_SUITE_P(Ratings, PhraseRatingTest, ::testing::ValuesIn(kRatingCases),
    [](const auto& info) { return std::string(info.param.name); });

// State 1 overrides the histories: the record has no answers at all and still rates full. For
// other records x comes from `learn` and y from `listen`.
TEST(RatingsTest, KnownPhraseRatesFullInBothDirections)
{
    phraseState2 known;
    known.state = 1;
    EXPECT_EQ(RateRecord(known, kNow, kGrid), (RatingPair{1.0f, 1.0f}));
    phraseState2 learning;
    learning.learn = {1};
    learning.listen = {1, 1};
    learning.btime = kNow;
    RatingPair pair = RateRecord(learning, kNow, kGrid);
    EXPECT_NEAR(pair.x, 0.2f, 1e-6);
    EXPECT_NEAR(pair.y, 0.4f, 1e-6);
}

struct ProgressCase {
    const char* name;
    std::vector<RatingPair> pairs;
    float x;
    float y;
    int total;
};

void PrintTo(const ProgressCase& c, std::ostream* os)
{
    *os << c.name;
}

const ProgressCase kProgressCases[] = {
    {"EmptyLevelIsZero", {}, 0.0f, 0.0f, 0},
    {"OneRecordIsNotDivided", {{0.5f, 0.3f}}, 0.5f, 0.3f, 40},
    {"MeanOfTwo", {{1.0f, 0.0f}, {0.0f, 0.5f}}, 0.5f, 0.25f, 38},
    {"HalfRoundsDownToEven", {{0.5f, 0.51f}}, 0.5f, 0.51f, 50},
    {"HalfRoundsUpToEven", {{0.5f, 0.53f}}, 0.5f, 0.53f, 52},
    {"AllKnownIsFull", {{1.0f, 1.0f}, {1.0f, 1.0f}}, 1.0f, 1.0f, 100},
};

class LevelProgressTest : public ::testing::TestWithParam<ProgressCase> { };
TEST_P(LevelProgressTest, MatchesTable)
{
    levelState progress = LevelProgress(GetParam().pairs);
    EXPECT_FLOAT_EQ(progress.progressX, GetParam().x);
    EXPECT_FLOAT_EQ(progress.progressY, GetParam().y);
    EXPECT_EQ(progress.total, GetParam().total);
}
INSTANTIATE_TEST_SUITE_P(Ratings, LevelProgressTest, ::testing::ValuesIn(kProgressCases),
    [](const auto& info) { return std::string(info.param.name); });

// Guards the two rounding cases above. If these sums missed the exact half in single precision,
// those cases would no longer test how a half is rounded.
TEST(RatingsTest, TheHalfCasesReallyAreHalvesInSinglePrecision)
{
    EXPECT_EQ(0.51f * 50.0f + 0.5f * 50.0f, 50.5f);
    EXPECT_EQ(0.53f * 50.0f + 0.5f * 50.0f, 51.5f);
}

struct RebaseCase {
    const char* name;
    std::vector<uint8_t> learn;
    int elapsed;
    std::vector<uint8_t> expected;
};

void PrintTo(const RebaseCase& c, std::ostream* os)
{
    *os << c.name;
}

// The elapsed time is added to the grid age and the index looked up again, with the right-or-wrong
// bit kept. Index 1 is 3600 seconds, so 7200 more make 10800, which is index 2. In the last case
// the newer answer would stay at 2, but the older one before it is at 1 and limits it.
const RebaseCase kRebaseCases[] = {
    {"NoTimePassedChangesNothing", {3}, 0, {3}},
    {"AnHourOldAfter1000sStaysAtOne", {1 * 2 + 1}, 1000, {1 * 2 + 1}},
    {"AnHourOldAfter7200sMovesToTwo", {1 * 2}, 7200, {2 * 2}},
    {"NewAnswerAfterAnHourMovesToOne", {1}, 3600, {3}},
    {"OldestAtTheLastIndexStaysThere", {127 * 2 + 1}, 90000000, {127 * 2 + 1}},
    // Newer entries never end above older ones.
    {"NewerEntriesAreBoundByOlderOnes", {1 * 2 + 1, 2 * 2}, 100, {1 * 2 + 1, 1 * 2}},
};

class RebaseTest : public ::testing::TestWithParam<RebaseCase> { };
TEST_P(RebaseTest, MatchesTable)
{
    phraseState2 record;
    record.btime = kNow - GetParam().elapsed;
    record.learn = GetParam().learn;
    record.listen = GetParam().learn;
    // Both histories share one btime, so they must be moved together; btime then becomes the new
    // base from which their ages count.
    Rebase(record, kNow, kGrid);
    EXPECT_EQ(record.learn, GetParam().expected);
    EXPECT_EQ(record.listen, GetParam().expected);
    EXPECT_EQ(record.btime, GetParam().elapsed > 0 ? kNow : kNow - GetParam().elapsed);
}
INSTANTIATE_TEST_SUITE_P(Ratings, RebaseTest, ::testing::ValuesIn(kRebaseCases),
    [](const auto& info) { return std::string(info.param.name); });

// With btime ahead of the clock the elapsed time is negative, so neither the ages nor btime may
// change.
TEST(RatingsTest, ClockThatWentBackLeavesTheHistoryAlone)
{
    phraseState2 record;
    record.btime = kNow + 100;
    record.learn = {5};
    Rebase(record, kNow, kGrid);
    EXPECT_EQ(record.learn, (std::vector<uint8_t>{5}));
    EXPECT_EQ(record.btime, kNow + 100);
}

TEST(RatingsTest, TheTwentyFirstTextAnswerDropsTheOldestAndLeavesListeningAlone)
{
    phraseState2 record;
    // Right and wrong answers alternate, starting with a right one. The front therefore changes
    // from 1 to 0 when exactly one entry is dropped.
    for (int i = 0; i < 20; ++i)
        AppendAnswer(record, 0, i % 2 == 0);
    record.listen = {1, 1};
    ASSERT_EQ(record.learn.front(), 1);
    AppendAnswer(record, 0, false);
    EXPECT_EQ(record.learn.size(), 20u);
    EXPECT_EQ(record.learn.front(), 0); // the second answer is now the oldest
    EXPECT_EQ(record.learn.back(), 0);
    EXPECT_EQ(record.listen, (std::vector<uint8_t>{1, 1}));
    AppendAnswer(record, 1, true);
    EXPECT_EQ(record.listen, (std::vector<uint8_t>{1, 1, 1}));
    // Direction 0 is text and 1 is listening; any other number, such as 5, must leave both
    // histories as they are.
    AppendAnswer(record, 5, true);
    EXPECT_EQ(record.listen.size(), 3u);
    EXPECT_EQ(record.learn.size(), 20u);
}

// A pack from another device may deliver a history longer than this device keeps; the next
// answer trims it to the newest entries at once, not by one per answer.
TEST(RatingsTest, OneAnswerTrimsAnOverlongHistoryToTheNewestTwenty)
{
    phraseState2 record;
    for (uint8_t i = 0; i < 30; ++i)
        record.learn.push_back(static_cast<uint8_t>(i * 2)); // oldest first, all wrong answers
    // The last 19 of the 30 bytes are 22 to 58, so together with the new answer the history is
    // back at twenty.
    std::vector<uint8_t> expected(record.learn.end() - 19, record.learn.end());
    expected.push_back(1); // the 19 newest old entries, then the new right answer
    AppendAnswer(record, 0, true);
    EXPECT_EQ(record.learn, expected);
}

TEST(RatingsTest, ConversionTurnsAnswerTimesIntoBoundedGridAges)
{
    phraseState old;
    old.questionIter = 8;
    old.answerIter = 9;
    old.state = 0x1301;
    // Oldest first: 20 days, then 4000 s, then an answer "older" than the one before it.
    old.learn = {(kNow - 20 * kDay) * 2 + 1, (kNow - 4000) * 2, (kNow - 30 * kDay) * 2 + 1};
    old.listen = {kNow * 2 + 1};
    phraseState2 record = ConvertPhraseState(old, kNow, kGrid);
    EXPECT_EQ(record.questionIter, 8);
    EXPECT_EQ(record.answerIter, 9);
    EXPECT_EQ(record.state, 1);
    EXPECT_EQ(record.btime, kNow);
    int twentyDays = TimeInterval(kGrid, 20 * kDay, 127);
    EXPECT_EQ(record.learn,
        (std::vector<uint8_t>{static_cast<uint8_t>(twentyDays * 2 + 1), 1 * 2, 1 * 2 + 1}));
    EXPECT_EQ(record.listen, (std::vector<uint8_t>{1}));
}

// The maximum sits in an answerIter while the other records have only question stamps, so reading
// just one of the two fields would give 7. An empty list gives 0.
TEST(RatingsTest, HighestIterLooksAtBothStamps)
{
    std::vector<phraseState2> records(3);
    records[0].questionIter = 4;
    records[1].answerIter = 9;
    records[2].questionIter = 7;
    EXPECT_EQ(HighestIter(records), 9);
    EXPECT_EQ(HighestIter(std::vector<phraseState2>{}), 0);
}

} // namespace
} // namespace mirvella::learning
