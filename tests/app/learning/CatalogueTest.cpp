/*
 * Checks the catalogue's number encodings and selection rules on their own, then the same rules
 * through a started Main that works on stored preferences. The Main tests store level counts or
 * record lists first, let Main load them, and look at the parallel lists phrasesLoc, dictState and
 * phrasesStates that come out. Order matters: stored counts take effect when DictionaryLevels
 * runs, and gameSection has to be set before a load because it decides the section. The mixed
 * lesson expects the same 28 that the quota table gives for its counts, so a changed quota rule
 * shows in both places.
 */
#include "app/controller/Main.h"

#include <algorithm>
#include <set>

#include "app/learning/CatalogueRules.h"
#include "app/persistence/Keys.h"
#include "tests/app/controller/MainFixture.h"

namespace mirvella::testing {
namespace {

using namespace mirvella::learning;

TEST(CatalogueRulesTest, EncodingsNameLevelsAndPhrases)
{
    // The parts are packed as decimal digits: 1 × 100000 + 57 × 100 + 3 = 105703. That leaves two
    // digits for the language and three for the level.
    EXPECT_EQ(LevelKey(1, 57, 3), 105703);
    EXPECT_EQ(LevelKeyLanguage(105703), 3);
    EXPECT_EQ(LevelKeyLevel(105703), 57);
    EXPECT_EQ(LevelKeySection(105703), 1);
    EXPECT_EQ(LevelId(1, 57), 1057);
    // A locator is the level id followed by three digits for the phrase: 1057 × 1000 + 12 =
    // 1057012.
    EXPECT_EQ(PhraseLocator(1, 57, 12), 1057012);
    EXPECT_EQ(LocatorLevelId(1057012), 1057);
    EXPECT_EQ(LocatorLevel(1057012), 57);
    EXPECT_EQ(LocatorPhrase(1057012), 12);
    // With section 0 the leading digit disappears and the locator is just 991004, yet the level
    // must still read as 991.
    EXPECT_EQ(LocatorLevel(PhraseLocator(0, 991, 4)), 991);
}

// partId counts from -1 for a section's first part, and levelName is the level's place within its
// part, counted from 1.
struct PartCase {
    const char* name;
    int section;
    int level;
    int partId;
    const char* levelName;
};

void PrintTo(const PartCase& c, std::ostream* os)
{
    *os << c.name;
}

// The rows sit on the borders between parts. In section 0 the first part holds levels 0–9 and
// level 22 opens the third, so the second holds 10–21. Level 349 is the twentieth of its part,
// which therefore starts at 330.
const PartCase kPartCases[] = {
    {"FirstLevel", 0, 0, -1, "1"},
    {"LastLevelOfTheFirstPart", 0, 9, -1, "10"},
    {"FirstLevelOfTheSecondPart", 0, 10, 0, "1"},
    {"ThirdPart", 0, 22, 1, "1"},
    {"LastLevelOfTheSection", 0, 349, 18, "20"},
    {"SectionOneFirstPartEndsAtEight", 1, 7, -1, "8"},
    {"SectionOneSecondPart", 1, 8, 0, "1"},
    {"SectionOneLastLevel", 1, 209, 11, "20"},
};

class PartNameTest : public MainTest, public ::testing::WithParamInterface<PartCase> { };

TEST_P(PartNameTest, MatchesTable)
{
    // The section picks the part layout: level 9 still belongs to the first part in section 0,
    // while in section 1 the second part already starts at level 8.
    main->gameSection = GetParam().section;
    EXPECT_EQ(main->DictionaryPartId(GetParam().level), GetParam().partId);
    EXPECT_EQ(main->DictionaryLevelName(GetParam().level), GetParam().levelName);
    // DictionaryPartName takes an index from 0 while partId starts at -1, hence the + 1. The name
    // is one higher again: partId -1 gives index 0 and the name 1.
    EXPECT_EQ(
        main->DictionaryPartName(GetParam().partId + 1), std::to_string(GetParam().partId + 2));
}

INSTANTIATE_TEST_SUITE_P(Catalogue, PartNameTest, ::testing::ValuesIn(kPartCases),
    [](const auto& info) { return std::string(info.param.name); });

// Only the carriage return is dropped. The blank line between c and d stays a line of its own, and
// empty text gives one empty line, not an empty list.
TEST(CatalogueRulesTest, CarriageReturnsDoNotChangeTheLines)
{
    EXPECT_EQ(SplitLines("a|b\r\nc\r\n\r\nd"), SplitLines("a|b\nc\n\nd"));
    EXPECT_EQ(SplitLines("a|b\nc\n\nd"), (std::vector<std::string>{"a|b", "c", "", "d"}));
    EXPECT_EQ(SplitLines(""), (std::vector<std::string>{""}));
}

// counts holds the open phrases of each level, max the questions wanted in total, and quota the
// most that one level may give.
struct QuotaCase {
    const char* name;
    std::vector<int> counts;
    int max;
    int quota;
};

void PrintTo(const QuotaCase& c, std::ostream* os)
{
    *os << c.name;
}

// The quota starts from an even share and grows while short levels leave room. For 30, 30, 5, 0
// and 60 questions the share is 15; 27 would give 27 + 27 + 5 = 59, so 28 is the first to reach
// 60. Where the candidates cannot fill the lesson at all, the even share stands: 40 / 2 = 20.
const QuotaCase kQuotaCases[] = {
    {"NoLevels", {}, 60, 0},
    {"FourLevelsOneEmpty", {30, 30, 5, 0}, 60, 28},
    {"EnoughEverywhere", {30, 30, 30, 30}, 60, 15},
    {"OneLevelTakesAll", {30}, 60, 60},
    {"FewerCandidatesThanQuestions", {3, 2}, 40, 20},
    {"AllEmpty", {0, 0, 0}, 60, 20},
};

class CheckQuotaTest : public ::testing::TestWithParam<QuotaCase> { };
TEST_P(CheckQuotaTest, MatchesTable)
{
    EXPECT_EQ(CheckQuota(GetParam().counts, GetParam().max), GetParam().quota);
}
INSTANTIATE_TEST_SUITE_P(Catalogue, CheckQuotaTest, ::testing::ValuesIn(kQuotaCases),
    [](const auto& info) { return std::string(info.param.name); });

// Ties do not keep their order. A stable sort would give 1, 2, 0, 3, but here candidate 2 comes
// before candidate 1 although both sums are 0.2.
TEST(CatalogueRulesTest, ExchangePassMovesTheLaterOfEqualSumsForward)
{
    std::vector<int> candidates{0, 1, 2, 3};
    std::vector<float> sums{0.5f, 0.2f, 0.2f, 0.9f};
    OrderBySum(candidates, sums);
    EXPECT_EQ(candidates, (std::vector<int>{2, 1, 0, 3}));
}

class CatalogueTest : public MainTest {
protected:
    void SetUp() override
    {
        MainTest::SetUp();
        Started();
        main->gameLangSrc = 0;
        main->gameLangDest = 2;
    }
    // Writing the counts is not enough: DictionaryLevels has to run again before Main works with
    // them.
    void SetLevelCounts(int src, int dest, int section = 0)
    {
        prefs->WriteInt(persistence::LevelCountKey(0, section), src);
        prefs->WriteInt(persistence::LevelCountKey(2, section), dest);
        main->DictionaryLevels();
    }
};

TEST_F(CatalogueTest, AvailableLevelsAreTheStoredCountsCappedAtTheSectionSize)
{
    prefs->WriteInt(persistence::LevelCountKey(0, 1), 400);
    prefs->WriteInt(persistence::LevelCountKey(2, 1), 12);
    prefs->WriteInt(persistence::LevelCountKey(3, 1), -4);
    main->gameSection = 1;
    main->DictionaryLevels();
    // One entry per counted language: 400 is cut to the 210 levels of section 1, -4 becomes 0, and
    // languages without a stored count are 0. The catalogue then has as many levels as the smaller
    // of the two chosen languages, here 12.
    EXPECT_EQ(main->gameLangLevels, (std::vector<int>{210, 0, 12, 0, 0}));
    EXPECT_EQ(main->CatalogueLevelCount(), 12);
    main->gameLangDest = 7; // not a counted language
    EXPECT_EQ(main->CatalogueLevelCount(), 0);
}

TEST_F(CatalogueTest, AnOpenLevelWithoutRecordsLoadsFreshRecordsOfItsSection)
{
    for (int section : {0, 1}) {
        main->gameSection = section;
        // A key that exists with empty text marks an open level without records; this is what
        // separates it from a missing level.
        prefs->WriteString(Key(section * 1000 + 4, 2), "");
        int num = 0;
        EXPECT_TRUE(main->DictionaryLoadLevelState(4, 2, num));
        size_t expected = section == 0 ? 30 : 20;
        EXPECT_EQ(main->dictState.size(), expected);
        EXPECT_EQ(main->phrasesStates.size(), expected);
        EXPECT_EQ(num, static_cast<int>(expected));
        EXPECT_EQ(main->dictState[0], phraseState2{});
    }
}

TEST_F(CatalogueTest, AMissingLevelLoadsFreshRecordsAndReportsFalse)
{
    int num = 0;
    // The return value tells only whether the level was stored; the lists are filled with fresh
    // records either way.
    EXPECT_FALSE(main->DictionaryLoadLevelState(8, 2, num));
    EXPECT_EQ(main->dictState.size(), 30u);
}

TEST_F(CatalogueTest, LoadingRatesEachRecordAndCountsThoseNotKnown)
{
    std::vector<phraseState2> records(3);
    records[0].state = 1;
    records[1].learn = {1, 1};
    records[1].btime = main->Now();
    StoreRecords(Key(0, 2), records);
    int num = 0;
    EXPECT_TRUE(main->DictionaryLoadLevelState(0, 2, num));
    // The known record is not counted, which leaves two of three. Each fresh right text answer is
    // worth 0.2, so two of them rate 0.4.
    EXPECT_EQ(num, 2);
    EXPECT_EQ(main->phrasesStates[0], (RatingPair{1, 1}));
    EXPECT_NEAR(main->phrasesStates[1].x, 0.4f, 1e-6);
    EXPECT_EQ(main->phrasesStates[2], RatingPair{});
}

TEST_F(CatalogueTest, CheckLessonSpreadsTheQuotaOverTheSegmentsLevels)
{
    SetLevelCounts(10, 10);
    // Levels 0–3: 30, 30, 5 and 0 open phrases.
    std::vector<int> known{0, 0, 25, 30};
    for (int level = 0; level < 4; ++level) {
        std::vector<phraseState2> records(30);
        for (int i = 0; i < known[static_cast<size_t>(level)]; ++i)
            records[static_cast<size_t>(i)].state = 1;
        StoreRecords(Key(level, 2), records);
    }
    main->DictionaryCreateLevel(0, 3);
    // The quota of 28 gives 28 + 28 + 5 + 0 = 61, one more than the 60 aimed for, because the
    // quota applies whole to each level.
    ASSERT_EQ(main->phrasesLoc.size(), 61u);
    ASSERT_EQ(main->dictState.size(), 61u);
    ASSERT_EQ(main->phrasesStates.size(), 61u);
    std::vector<int> perLevel(4);
    for (int locator : main->phrasesLoc)
        perLevel[static_cast<size_t>(LocatorLevel(locator))] += 1;
    EXPECT_EQ(perLevel, (std::vector<int>{28, 28, 5, 0}));
    // Levels in ascending order, no phrase twice, no known phrase.
    EXPECT_TRUE(std::is_sorted(main->phrasesLoc.begin(), main->phrasesLoc.end(),
        [](int a, int b) { return LocatorLevel(a) < LocatorLevel(b); }));
    std::set<int> distinct(main->phrasesLoc.begin(), main->phrasesLoc.end());
    EXPECT_EQ(distinct.size(), 61u);
    for (const phraseState2& record : main->dictState)
        EXPECT_EQ(record.state, 0);
}

TEST_F(CatalogueTest, CheckLessonTakesTheWeakestPhrasesOfALevel)
{
    SetLevelCounts(10, 10);
    std::vector<phraseState2> records(30);
    for (int i = 0; i < 30; ++i) {
        records[static_cast<size_t>(i)].btime = main->Now();
        // Phrase i gets i % 6 right answers, so the ratings run from 0 to 1.0 in steps of 0.2 with
        // five phrases on each step.
        records[static_cast<size_t>(i)].learn = std::vector<uint8_t>(static_cast<size_t>(i % 6), 1);
    }
    StoreRecords(Key(0, 2), records);
    main->gameSection = 0;
    // One level, 60 questions allowed: every phrase; with 15 levels of quota the weakest.
    main->DictionaryCreateLevel(0, 0);
    EXPECT_EQ(main->phrasesLoc.size(), 30u);
    // Three more levels of 30 open phrases bring the quota down to 60 / 4 = 15.
    for (int level = 1; level < 4; ++level)
        StoreRecords(Key(level, 2), std::vector<phraseState2>(30));
    main->DictionaryCreateLevel(0, 3);
    int fromLevel0 = 0;
    for (size_t i = 0; i < main->phrasesLoc.size(); ++i) {
        if (LocatorLevel(main->phrasesLoc[i]) != 0)
            continue;
        fromLevel0 += 1;
        // The 15 weakest phrases are the three lowest steps, 0, 0.2 and 0.4, so nothing above 0.4
        // may appear.
        EXPECT_LE(main->phrasesStates[i].x, 0.4f + 1e-6)
            << "phrase " << LocatorPhrase(main->phrasesLoc[i]);
    }
    EXPECT_EQ(fromLevel0, 15);
}

TEST_F(CatalogueTest, CheckLessonStopsAtTheFirstLevelMissingInALanguage)
{
    // The source language has only levels 0 and 1, so the range 0–3 is cut after level 1 although
    // the other language has all four.
    SetLevelCounts(2, 10);
    main->DictionaryCreateLevel(0, 3);
    std::set<int> levels;
    for (int locator : main->phrasesLoc)
        levels.insert(LocatorLevel(locator));
    EXPECT_EQ(levels, (std::set<int>{0, 1}));
}

TEST_F(CatalogueTest, CheckLessonOverKnownLevelsIsEmpty)
{
    SetLevelCounts(10, 10);
    std::vector<phraseState2> records(30);
    for (auto& r : records)
        r.state = 1;
    for (int level = 0; level < 4; ++level)
        StoreRecords(Key(level, 2), records);
    main->DictionaryCreateLevel(0, 3);
    EXPECT_TRUE(main->phrasesLoc.empty());
    EXPECT_TRUE(main->dictState.empty());
}

} // namespace
} // namespace mirvella::testing
