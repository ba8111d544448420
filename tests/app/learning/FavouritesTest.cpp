// The favourites' list rules: adding and removing one phrase with its rating pair kept parallel,
// and the count and pairs over all levels.

#include "app/learning/Favourites.h"

#include <gtest/gtest.h>

#include <vector>

namespace mirvella::learning {
namespace {

// The two lists are parallel: pairs[i] is the rating of phrases[i], so both must change together.
struct LevelLists {
    std::vector<int> phrases;
    std::vector<RatingPair> pairs;
};

// changes is the expected return value. It matters because a false result is what lets a caller
// skip storing a list that stayed the same.
struct UpdateCase {
    const char* name;
    LevelLists before;
    int phrase;
    bool isAdd;
    bool changes;
    LevelLists after;
};

void PrintTo(const UpdateCase& c, std::ostream* os)
{
    *os << c.name;
}

// All four pairs differ, so a pair that ends up beside the wrong phrase shows in the comparison.
const RatingPair kA{0.1f, 0.2f};
const RatingPair kB{0.3f, 0.4f};
const RatingPair kC{0.5f, 0.6f};
const RatingPair kNew{0.9f, 0.8f};

// Removing 5 from 3, 5, 1 has to take out kB and leave kA, kC; dropping the last pair instead
// would give 1 the rating of 5. New phrases go to the end, not into number order.
const UpdateCase kUpdateCases[] = {
    {"AddingAFavouriteTwiceChangesNothing", {{3, 5}, {kA, kB}}, 5, true, false, {{3, 5}, {kA, kB}}},
    {"RemovingAnAbsentPhraseChangesNothing", {{3, 5}, {kA, kB}}, 4, false, false,
        {{3, 5}, {kA, kB}}},
    {"RemovingFromAnEmptyLevelChangesNothing", {{}, {}}, 0, false, false, {{}, {}}},
    {"AddAppendsWithItsPair", {{3, 5}, {kA, kB}}, 1, true, true, {{3, 5, 1}, {kA, kB, kNew}}},
    {"AddToAnEmptyLevel", {{}, {}}, 0, true, true, {{0}, {kNew}}},
    {"RemoveFromTheMiddleKeepsPairsParallel", {{3, 5, 1}, {kA, kB, kC}}, 5, false, true,
        {{3, 1}, {kA, kC}}},
    {"RemoveTheLast", {{3}, {kA}}, 3, false, true, {{}, {}}},
};

class UpdateFavouriteTest : public ::testing::TestWithParam<UpdateCase> { };

TEST_P(UpdateFavouriteTest, ChangesOnePhrase)
{
    const auto& c = GetParam();
    LevelLists lists = c.before;
    // kNew is passed on removals and refused additions too, where it must not appear in the
    // result.
    EXPECT_EQ(UpdateFavourite(lists.phrases, lists.pairs, c.phrase, c.isAdd, kNew), c.changes);
    EXPECT_EQ(lists.phrases, c.after.phrases);
    EXPECT_EQ(lists.pairs, c.after.pairs);
}

INSTANTIATE_TEST_SUITE_P(Favourites, UpdateFavouriteTest, ::testing::ValuesIn(kUpdateCases),
    [](const auto& info) { return info.param.name; });

TEST(FavouritesTest, CountAndPairsRunOverEveryLevelInOrder)
{
    const std::vector<std::vector<int>> levels{{1, 2}, {}, {7}};
    const std::vector<std::vector<RatingPair>> states{{kA, kB}, {}, {kC}};
    EXPECT_EQ(FavouritesCount(levels), 3);
    // The pairs are joined level by level, and the empty level in the middle leaves no gap.
    EXPECT_EQ(AllFavouritePairs(states), (std::vector<RatingPair>{kA, kB, kC}));
    EXPECT_EQ(FavouritesCount({}), 0);
}

} // namespace
} // namespace mirvella::learning
