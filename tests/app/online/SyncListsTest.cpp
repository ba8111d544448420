// The sync list comparison and the reading of the account service's answers.
#include "app/online/SyncLists.h"

#include <gtest/gtest.h>

namespace mirvella::online {
namespace {

// `fetch` and `send` hold level keys in the order the exchange works through them. Both stay empty
// for an invalid list, which gives no result at all.
struct CompareCase {
    const char* name;
    std::string ldata;
    bool valid;
    std::vector<int> fetch;
    std::vector<int> send;
};

void PrintTo(const CompareCase& c, std::ostream* os)
{
    *os << c.name;
}

// Two languages. Language 0: section 0 levels with stamps 4, 0, 9, 0, 2 and favourites 6;
// section 1 one level at 1. Language 1: section 0 two levels at 0 and 3, favourites of section 1
// at 2.
std::vector<LanguageStamps> Device()
{
    // A key is section × 100000 + level × 100 + language, with 991 in the level's place for
    // favourites. The stamp 2 of level 4 in language 0 therefore has key 400, and the favourites
    // of section 1 in language 1 have key 199101.
    std::vector<LanguageStamps> device(2);
    device[0].levels[0] = {4, 0, 9, 0, 2};
    device[0].levels[1] = {1};
    device[0].favourites = {6, 0};
    device[1].levels[0] = {0, 3};
    device[1].favourites = {0, 2};
    return device;
}

// A level missing from the list counts as stamp 0, so it is sent if the device has a stamp above
// that. In the "NewerOnTheServer" case 0=5 beats the device's 4 and is fetched, while 200 (stamp
// 9) is not listed and is sent. 100100, 500 and 2 name levels or a language the device does not
// count, so they are dropped. Languages are worked through in turn, with favourites after the
// levels.
const CompareCase kCompareCases[] = {
    {"NegativeStampMakesTheListInvalid", "100=-1", false, {}, {}},
    {"MissingEqualsMakesTheListInvalid", "100=5&200", false, {}, {}},
    {"TwoEqualsMakeTheListInvalid", "100=5=6", false, {}, {}},
    {"SignedNumberMakesTheListInvalid", "+100=5", false, {}, {}},
    {"EmptyNumberMakesTheListInvalid", "=5", false, {}, {}},
    {"NumberTooLargeMakesTheListInvalid", "100=99999999999", false, {}, {}},
    {"EmptyListSendsEveryStampAboveZero", "", true, {}, {0, 200, 400, 100000, 101, 99100, 199101}},
    {"ExampleSetsLevelOneAndIgnoresSectionTwo", "100=57&200102=3", true, {100},
        {0, 200, 400, 100000, 101, 99100, 199101}},
    {"FavouritesItemSetsTheFavouritesOfLanguageOne", "99101=4", true, {99101},
        {0, 200, 400, 100000, 101, 99100, 199101}},
    {"EqualStampsAreSkippedAndEmptyItemsIgnored",
        "0=4&&200=9&400=2&100000=1&101=3&99100=6&199101=2&", true, {}, {}},
    {"NewerOnTheServerIsFetchedLevelsBeforeFavourites",
        "99100=7&0=5&300=1&100000=2&1=1&199101=3&100100=8&500=4&2=99", true,
        {0, 300, 100000, 1, 99100, 199101}, {200, 400, 101}},
    {"UncountedLanguagesAndLevelsAreIgnored", "2=5&600=5&1101=5&99102=5", true, {},
        {0, 200, 400, 100000, 101, 99100, 199101}},
};

class SyncCompareTest : public ::testing::TestWithParam<CompareCase> { };

TEST_P(SyncCompareTest, SplitsIntoFetchAndSend)
{
    const auto& c = GetParam();
    std::optional<SyncLists> lists = CompareSyncLevels(c.ldata, Device());
    // One bad item voids the whole list, including the good items before it, as in "100=5&200".
    ASSERT_EQ(lists.has_value(), c.valid);
    if (!lists)
        return;
    EXPECT_EQ(lists->fetch, c.fetch);
    EXPECT_EQ(lists->send, c.send);
}

INSTANTIATE_TEST_SUITE_P(SyncLists, SyncCompareTest, ::testing::ValuesIn(kCompareCases),
    [](const auto& info) { return std::string(info.param.name); });

struct LineCase {
    const char* name;
    std::string answer;
    std::string line;
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

// The second case has a carriage return in the middle of the line: it is taken out wherever it
// stands, not just before the line feed.
const LineCase kLineCases[] = {
    {"OnlyTheFirstLineCounts", "ok|100=5\nnone", "ok|100=5"},
    {"CarriageReturnsAreRemoved", "ok|\r100=5\r\n", "ok|100=5"},
    {"EmptyAnswerIsAnEmptyLine", "", ""},
};

class SyncFirstLineTest : public ::testing::TestWithParam<LineCase> { };

TEST_P(SyncFirstLineTest, TakesTheFirstLine)
{
    EXPECT_EQ(FirstLine(GetParam().answer), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(SyncLists, SyncFirstLineTest, ::testing::ValuesIn(kLineCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mirvella::online
