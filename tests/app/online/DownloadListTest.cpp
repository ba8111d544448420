// Which level files a download fetches: more levels of a section, and the levels a data update
// re-fetches.
#include "app/online/DownloadList.h"

#include <gtest/gtest.h>

namespace mirvella::online {
namespace {

// Keys pack section * 100000 + level * 100 + language, so 100304 is section 1, level 3, language
// 4. Each LanguageLevels pairs a language with its number of levels; since levels count from 0,
// that number is also the first missing level.
struct MoreCase {
    const char* name;
    int section;
    LanguageLevels native;
    LanguageLevels learned;
    int limit;
    std::vector<int> keys;
};

// Without this overload gtest would print the struct as raw bytes in failure messages.
void PrintTo(const MoreCase& c, std::ostream* os)
{
    *os << c.name;
}

// In the third row language 0 has 10 levels and language 2 has 12, so levels 10 and 11 come for
// language 0 alone, then 12 to 14 for both, native first. The limit 15 is exclusive.
const MoreCase kMoreCases[] = {
    {"BothAtTheLimitFetchNothing", 0, {0, 15}, {2, 15}, 15, {}},
    {"BothAboveTheLimitFetchNothing", 0, {0, 20}, {2, 18}, 15, {}},
    {"NativeBehindLearnedIsFetchedFirstThenBoth", 0, {0, 10}, {2, 12}, 15,
        {1000, 1100, 1200, 1202, 1300, 1302, 1400, 1402}},
    {"LearnedBehindNativeFetchesOnlyLearnedUntilEven", 1, {1, 3}, {4, 1}, 4,
        {100104, 100204, 100301, 100304}},
    {"EmptySectionFetchesBothFromLevelZero", 0, {3, 0}, {0, 0}, 2, {3, 0, 103, 100}},
};

class MoreLevelsTest : public ::testing::TestWithParam<MoreCase> { };

TEST_P(MoreLevelsTest, ListsTheMissingLevelsInOrder)
{
    const auto& c = GetParam();
    EXPECT_EQ(MoreLevelsList(c.section, c.native, c.learned, c.limit), c.keys);
}

INSTANTIATE_TEST_SUITE_P(DownloadList, MoreLevelsTest, ::testing::ValuesIn(kMoreCases),
    [](const auto& info) { return std::string(info.param.name); });

struct UpdateCase {
    const char* name;
    std::string ids;
    std::vector<int> keys;
};

void PrintTo(const UpdateCase& c, std::ostream* os)
{
    *os << c.name;
}

// Language 0 has 5 levels in section 0 and 2 in section 1; language 1 has 3 and 0; two languages.
const std::vector<std::array<int, 2>> kCounts{{5, 2}, {3, 0}};

// An id is kept only if its level is below the count: 500 is level 5 of language 0, which has
// levels 0 to 4, while 400 is the last of them and stays.
const UpdateCase kUpdateCases[] = {
    {"LevelsTheDeviceLacksAreNotFetched", "500,100200,301,100001", {}},
    {"UncountedLanguageIsNotFetched", "2,102", {}},
    {"SectionTwoIsNotFetched", "200000", {}},
    {"JunkNegativeAndEmptyItemsAreSkipped", "x,-100,,1 00,100,", {100}},
    {"EmptyIdsFetchNothing", "", {}},
    {"KnownLevelsKeepTheirOrder", "400,0,100100,201,100000", {400, 0, 100100, 201, 100000}},
};

class UpdateLevelsTest : public ::testing::TestWithParam<UpdateCase> { };

TEST_P(UpdateLevelsTest, ListsTheChangedLevelsTheDeviceHas)
{
    EXPECT_EQ(UpdateLevelsList(GetParam().ids, kCounts), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(DownloadList, UpdateLevelsTest, ::testing::ValuesIn(kUpdateCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mirvella::online
