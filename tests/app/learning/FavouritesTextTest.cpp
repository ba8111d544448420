// The favourites' stored text both ways: what the app writes, and how strictly it reads what is
// stored (possibly written by another device through the account sync).

#include "app/learning/FavouritesText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/controller/Random.h"

namespace mirvella::learning {
namespace {

using Levels = std::vector<std::vector<int>>;

// Builds levelCount lists, all empty except the ones named. A level index must be below
// levelCount, as it is used without a check.
Levels WithFavourites(int levelCount, std::initializer_list<std::pair<int, std::vector<int>>> items)
{
    Levels levels(static_cast<size_t>(levelCount));
    for (const auto& [level, phrases] : items)
        levels[static_cast<size_t>(level)] = phrases;
    return levels;
}

TEST(FavouritesTextTest, LevelsSevenAndTwelveAtIteration431)
{
    const Levels levels = WithFavourites(20, {{7, {0, 2, 25}}, {12, {1}}});
    EXPECT_EQ(FormatFavourites(431, levels), "431=007ACZ,012B");
}

TEST(FavouritesTextTest, PhrasesKeepTheOrderTheyWereAdded)
{
    // The letters follow the list, so 2, 0 becomes CA; sorting them would lose the order in which
    // the favourites were added.
    EXPECT_EQ(
        FormatFavourites(812, WithFavourites(13, {{5, {2, 0}}, {12, {1}}})), "812=005CA,012B");
}

TEST(FavouritesTextTest, LevelWithoutFavouritesHasNoItem)
{
    // A level without favourites gives neither an item nor a comma, but the version and equals
    // sign are written even when nothing else is.
    EXPECT_EQ(FormatFavourites(431, WithFavourites(20, {{7, {0, 2, 25}}, {12, {}}})), "431=007ACZ");
    EXPECT_EQ(FormatFavourites(431, WithFavourites(20, {})), "431=");
    EXPECT_EQ(FormatFavourites(0, {}), "0=");
}

TEST(FavouritesTextTest, ThreeDigitLevelsAndTheLastPhrases)
{
    // The letter is the character code of A plus the phrase: 65 + 29 = 94, which is ^. Level 0 is
    // padded to 000.
    EXPECT_EQ(FormatFavourites(5, WithFavourites(350, {{0, {0}}, {349, {29}}})), "5=000A,349^");
}

TEST(FavouritesTextTest, WhatTheFormCannotHoldIsLeftOut)
{
    // A level of 1000 or more has no three-digit name; a phrase letter must stay printable ASCII
    // and can never be "," or "=".
    Levels levels = WithFavourites(1001, {{3, {-1, 1, 62, 61}}, {1000, {0}}});
    // Phrase 61 is the last that fits, 65 + 61 = 126 or ~, while 62 would be 127, a control
    // character. -1 would give @, which is below A.
    EXPECT_EQ(FormatFavourites(9, levels), "9=003B~");
}

// expected counts only where isReadable is true; the unreadable rows leave it empty.
struct ReadCase {
    const char* name;
    const char* text;
    bool isReadable;
    Levels expected; // levelCount 20, phraseCount 30
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

// Faults are handled on two levels. A text without exactly one equals sign or with a version that
// is not a whole int is refused entirely, while a bad item or letter is skipped and the rest is
// still read. In 007@A^_z the letters stand for -1, 0, 29, 30 and 57, so only 0 and 29 remain. The
// last row splits its literal because a hex escape takes in every hex digit that follows, and B is
// one.
const ReadCase kReadCases[] = {
    {"NoEqualsSign", "431", false, {}},
    {"TwoEqualsSigns", "431=007A=1", false, {}},
    {"EmptyVersion", "=007A", false, {}},
    {"VersionNotANumber", "abc=007A", false, {}},
    {"VersionWithTrailingJunk", "431x=007A", false, {}},
    {"VersionWithSpace", " 431=007A", false, {}},
    {"VersionTooLargeForAnInt", "99999999999=007A", false, {}},
    {"EmptyText", "", false, {}},
    {"VersionAlone", "431=", true, WithFavourites(20, {})},
    {"NegativeVersionIsStillAnInteger", "-5=007A", true, WithFavourites(20, {{7, {0}}})},
    {"TheExample", "431=007ACZ,012B", true, WithFavourites(20, {{7, {0, 2, 25}}, {12, {1}}})},
    {"ItemsOfThreeCharactersOrFewerAreSkipped", "1=007,01B,012B", true,
        WithFavourites(20, {{12, {1}}})},
    {"EmptyItemsAreSkipped", "1=,,007A,", true, WithFavourites(20, {{7, {0}}})},
    {"LevelOutOfRangeIsSkipped", "1=020A,019B", true, WithFavourites(20, {{19, {1}}})},
    {"NegativeLevelIsSkipped", "1=-01A,002B", true, WithFavourites(20, {{2, {1}}})},
    {"LevelNotDigitsIsSkipped", "1=0x7A,+07A,007B", true, WithFavourites(20, {{7, {1}}})},
    {"PhraseOutsideTheLevelIsSkipped", "1=007@A^_z", true, WithFavourites(20, {{7, {0, 29}}})},
    {"RepeatedPhraseIsReadOnce", "1=007ABA", true, WithFavourites(20, {{7, {0, 1}}})},
    {"RepeatedLevelItemsAddUp", "1=007A,007CA", true, WithFavourites(20, {{7, {0, 2}}})},
    {"NonAsciiLettersAreSkipped",
        "1=007A\xC3\x89"
        "B",
        true, WithFavourites(20, {{7, {0, 1}}})},
};

class ReadFavouritesTest : public ::testing::TestWithParam<ReadCase> { };

TEST_P(ReadFavouritesTest, ReadsByTheRules)
{
    const auto& c = GetParam();
    const auto read = ReadFavourites(c.text, 20, 30);
    // Stops here if the two disagree, so the comparison below runs only for rows that are meant to
    // be readable.
    ASSERT_EQ(read.has_value(), c.isReadable);
    if (read) {
        EXPECT_EQ(*read, c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(FavouritesText, ReadFavouritesTest, ::testing::ValuesIn(kReadCases),
    [](const auto& info) { return info.param.name; });

TEST(FavouritesTextTest, PhrasesSectionReadsTwentyPhrasesPerLevel)
{
    // With 20 phrases a level, T (19) is the last letter accepted; the space and U (20) are
    // skipped.
    const auto read = ReadFavourites("1=003AT U", 5, 20);
    ASSERT_TRUE(read);
    EXPECT_EQ((*read)[3], (std::vector<int>{0, 19}));
}

TEST(FavouritesTextTest, ReadingGivesOneListPerCatalogueLevel)
{
    const auto read = ReadFavourites("1=001A", 4, 30);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), 4u);
    // A catalogue without levels is still a readable text: the result has a value, and that value
    // is an empty list.
    EXPECT_TRUE(ReadFavourites("1=001A", 0, 30)->empty());
}

TEST(FavouritesTextTest, WhatIsWrittenReadsBackTheSame)
{
    // The fixed seed gives the same lists on each run, so a failing round can be repeated.
    Random random(17);
    for (int round = 0; round < 200; ++round) {
        Levels levels(350);
        const int favourites = random.Range(0, 40);
        for (int k = 0; k < favourites; ++k) {
            // The index is valid only because Range leaves out its upper bound; the same holds for
            // the phrases 0–29 below.
            auto& level = levels[static_cast<size_t>(random.Range(0, 350))];
            const int phrase = random.Range(0, 30);
            // Reading drops repeated phrases, so a duplicate here would make the comparison fail
            // without any fault in the text.
            if (std::find(level.begin(), level.end(), phrase) == level.end())
                level.push_back(phrase);
        }
        const std::string text = FormatFavourites(round, levels);
        const auto read = ReadFavourites(text, 350, 30);
        ASSERT_TRUE(read) << text;
        EXPECT_EQ(*read, levels) << text;
    }
}

} // namespace
} // namespace mirvella::learning
