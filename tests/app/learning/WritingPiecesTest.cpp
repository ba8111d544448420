// The writing mode's tiles: the answer's letters or words, the extra pieces from other phrases,
// and their alphabetical order.

#include "app/learning/WritingPieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/controller/Random.h"

namespace mirvella::learning {
namespace {

using Pieces = std::vector<std::string>;

// A row of the cutting table: `line` is the learned text and `answer` the tiles it must give, in
// the line's own order and with repeats kept. Section 0 cuts into letters, section 1 into words.
struct PieceCase {
    const char* name;
    int section;
    const char* line;
    Pieces answer;
};

// Googletest finds this overload by its name and parameter type when it prints a case; without it
// the struct would be printed as raw bytes.
void PrintTo(const PieceCase& c, std::ostream* os)
{
    *os << c.name;
}

// The sections treat the same signs differently. In section 0 the rows lose nothing but
// whitespace, so the bar, the hyphen and the apostrophe become tiles and "cat|ox" gives six. In
// section 1 spaces, punctuation and the hyphen are gaps, so "well-known" gives two words, and the
// text ends at the first bar. Both sections lower their pieces, accented and Cyrillic capitals
// included.
const PieceCase kPieceCases[] = {
    {"EmptyLineHasNoPieces", 0, "", {}},
    {"OnlySpacesHaveNoPieces", 0, "  \t ", {}},
    {"OnlyPunctuationHasNoWords", 1, "¿?!", {}},
    {"HelloIsFiveLettersWithTheRepeat", 0, "Hello", {"h", "e", "l", "l", "o"}},
    {"WhitespaceIsLeftOut", 0, "ice cream", {"i", "c", "e", "c", "r", "e", "a", "m"}},
    {"HyphenAndApostropheAreAnswerLetters", 0, "o'k-a", {"o", "'", "k", "-", "a"}},
    {"AccentedCapitalIsLowered", 0, "École", {"é", "c", "o", "l", "e"}},
    {"CyrillicLetters", 0, "Да", {"д", "а"}},
    {"WordsSectionSpellsTheWholeLineWithItsBar", 0, "cat|ox", {"c", "a", "t", "|", "o", "x"}},
    {"DondeEstaIsTwoWords", 1, "¿Dónde está?", {"dónde", "está"}},
    {"WordsAreCutAtEveryGap", 1, "Hello, my well-known friend... ¡Sí!",
        {"hello", "my", "well", "known", "friend", "sí"}},
    {"RepeatedWordsStaySeparate", 1, "Bye bye", {"bye", "bye"}},
    {"PhraseVariantsAfterTheFirstAreIgnored", 1, "Good night|Good nights|Goodnight",
        {"good", "night"}},
};

class AnswerPiecesTest : public ::testing::TestWithParam<PieceCase> { };

TEST_P(AnswerPiecesTest, CutsTheLearnedLine)
{
    const auto& c = GetParam();
    EXPECT_EQ(AnswerPieces(c.line, c.section), c.answer);
}

// The case name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(WritingPieces, AnswerPiecesTest, ::testing::ValuesIn(kPieceCases),
    [](const auto& info) { return info.param.name; });

// Lent pieces differ from answer pieces in section 0: hyphens and apostrophes are dropped, so the
// 11 characters of "rock'n-roll" lend 9 letters, while the answer "o'k-a" keeps all five. The bar
// is still a piece there, and in section 1 the words still stop at the first bar.
TEST(WritingPiecesTest, LentLettersLeaveOutHyphensAndApostrophes)
{
    EXPECT_EQ(LentPieces("rock'n-roll", 0), (Pieces{"r", "o", "c", "k", "n", "r", "o", "l", "l"}));
    EXPECT_EQ(LentPieces("¿Qué tal?", 1), (Pieces{"qué", "tal"}));
    EXPECT_EQ(LentPieces("ab|c d", 0), (Pieces{"a", "b", "|", "c", "d"}));
    EXPECT_EQ(LentPieces("Sí|no", 1), (Pieces{"sí"}));
}

// SplitCharacters only cuts: the capital O stays a capital here, while AnswerPieces returns lower
// case.
TEST(WritingPiecesTest, DecomposedAccentStaysWithItsLetter)
{
    // "e" followed by a combining acute accent is one tile, not a lone accent.
    EXPECT_EQ(SplitCharacters("Ole\xCC\x81"), (Pieces{"O", "l", "e\xCC\x81"}));
    // Six Cyrillic letters take twelve bytes in UTF-8, so counting bytes would fail here.
    EXPECT_EQ(SplitCharacters("Привет").size(), 6u);
    // A malformed byte is kept as a character of its own, and nothing is read past the end.
    EXPECT_EQ(SplitCharacters("a\xFF"
                              "b"),
        (Pieces{"a", "\xFF", "b"}));
    // 0xC3 opens a two-byte character, but the string ends before its second byte.
    EXPECT_EQ(SplitCharacters("a\xC3"), (Pieces{"a", "\xC3"}));
}

// `rightCount` is the number of answer pieces, `added` what comes on top of the draw. A negative
// `added` marks the row where the draw itself counts for nothing.
struct CountCase {
    const char* name;
    int rightCount;
    int added; // to a draw of 1
};

void PrintTo(const CountCase& c, std::ostream* os)
{
    *os << c.name;
}

const CountCase kCountCases[] = {
    {"NoPiecesNoExtras", 0, -1},
    {"One", 1, 3},
    {"Two", 2, 2},
    {"Three", 3, 1},
    {"Four", 4, 1},
    {"Five", 5, 1},
    {"Six", 6, 0},
    {"Seven", 7, 0},
    {"Twenty", 20, 0},
};

class ExtraCountTest : public ::testing::TestWithParam<CountCase> { };

TEST_P(ExtraCountTest, AddsThreeOverNRoundedHalfToEven)
{
    const auto& c = GetParam();
    // Without answer pieces the count is 0 for either draw, not the draw plus something.
    if (c.added < 0) {
        EXPECT_EQ(ExtraPieceCount(c.rightCount, 1), 0);
        EXPECT_EQ(ExtraPieceCount(c.rightCount, 2), 0);
        return;
    }
    EXPECT_EQ(ExtraPieceCount(c.rightCount, 1), 1 + c.added);
    EXPECT_EQ(ExtraPieceCount(c.rightCount, 2), 2 + c.added);
}

INSTANTIATE_TEST_SUITE_P(WritingPieces, ExtraCountTest, ::testing::ValuesIn(kCountCases),
    [](const auto& info) { return info.param.name; });

// Checks the tiles of one question and returns how many extra pieces it got.
int CheckTiles(const WritingTiles& tiles, const Pieces& answer)
{
    // stageMax divides `stages`: the answer's pieces come first, in order, and the extras follow.
    const auto stageMax = static_cast<size_t>(tiles.stageMax);
    EXPECT_EQ(stageMax, answer.size());
    EXPECT_TRUE(std::equal(answer.begin(), answer.end(), tiles.stages.begin()));
    EXPECT_EQ(tiles.numbers.size(), tiles.stages.size());
    for (size_t k = 0; k < tiles.numbers.size(); ++k)
        EXPECT_EQ(tiles.numbers[k], static_cast<int>(k));
    // A set keeps one copy of equal pieces, so it ends up smaller than the range behind stageMax
    // if an extra was added twice.
    std::set<std::string> extras(
        tiles.stages.begin() + static_cast<std::ptrdiff_t>(stageMax), tiles.stages.end());
    EXPECT_EQ(extras.size(), tiles.stages.size() - stageMax) << "an extra piece came twice";
    for (const std::string& piece : answer)
        EXPECT_EQ(extras.count(piece), 0u) << piece << " is the answer's own";
    return static_cast<int>(extras.size());
}

// Five letters add 1 to a draw of 1 or 2, hence two or three extras.
TEST(WritingPiecesTest, HelloGetsTwoOrThreeOtherLetters)
{
    const std::vector<std::string> lines{"Hello", "Thank you", "Goodbye", "Water", "Bread"};
    std::set<int> extraCounts;
    // Each seed builds the same question once; over 200 seeds both draws have to turn up, which
    // the checks after the loop demand.
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        Random random(seed);
        const WritingTiles tiles = BuildWritingTiles(0, lines, 0, random);
        const int extras = CheckTiles(tiles, {"h", "e", "l", "l", "o"});
        // Five tries of the question's own line alone would find nothing new.
        EXPECT_LE(extras, 3);
        extraCounts.insert(extras);
    }
    EXPECT_TRUE(extraCounts.count(2));
    EXPECT_TRUE(extraCounts.count(3));
}

// Two words add 2 to a draw of 1 or 2, hence three or four extras.
TEST(WritingPiecesTest, DondeEstaGetsThreeOrFourOtherWords)
{
    const std::vector<std::string> lines{"¿Dónde está?|¿Dónde es?|¿Cuándo está?",
        "Buenos días, señor|x|y", "¡Muchas gracias!|x|y", "¿Cómo te llamas?|x|y"};
    std::set<int> extraCounts;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        Random random(seed);
        const WritingTiles tiles = BuildWritingTiles(0, lines, 1, random);
        const int extras = CheckTiles(tiles, {"dónde", "está"});
        EXPECT_LE(extras, 4);
        extraCounts.insert(extras);
    }
    EXPECT_TRUE(extraCounts.count(3));
    EXPECT_TRUE(extraCounts.count(4));
}

TEST(WritingPiecesTest, LineWithoutPiecesGetsNoTiles)
{
    Random random(1);
    const WritingTiles tiles
        = BuildWritingTiles(1, std::vector<std::string>{"Hello", "¿?"}, 1, random);
    EXPECT_EQ(tiles.stageMax, 0);
    EXPECT_TRUE(tiles.stages.empty());
    EXPECT_TRUE(tiles.numbers.empty());
    // Index 5 lies past the only line and gives empty tiles.
    EXPECT_TRUE(BuildWritingTiles(5, std::vector<std::string>{"Hello"}, 0, random).stages.empty());
}

TEST(WritingPiecesTest, TilesAreShownInAlphabeticalOrder)
{
    const Pieces stages{"h", "e", "l", "l", "o", "b", "á", "a", "z"};
    const std::vector<int> numbers{0, 1, 2, 3, 4, 5, 6, 7, 8};
    // The result holds piece numbers, not texts: each one is an index into `stages`.
    const std::vector<int> order = OrderPieces(numbers, stages);
    Pieces shown;
    for (int k : order)
        shown.push_back(stages[k]);
    // "á" follows "a" directly; by bytes it would come after "z".
    EXPECT_EQ(shown, (Pieces{"a", "á", "b", "e", "h", "l", "l", "o", "z"}));
    // The two "l" look alike in `shown`, so this check is what proves that numbers 2 and 3 each
    // appear once.
    EXPECT_TRUE(std::is_permutation(order.begin(), order.end(), numbers.begin()));
}

TEST(WritingPiecesTest, WordOrderIsCultureAwareNotByteOrder)
{
    // By bytes "Zebra" < "apple" < "éclair"; the learner expects apple, éclair, zebra.
    const Pieces stages{"éclair", "zebra", "apple"};
    const std::vector<int> order = OrderPieces(std::vector<int>{0, 1, 2}, stages);
    // apple is piece 2, éclair 0 and zebra 1; sorting these by bytes would give 2, 1, 0.
    EXPECT_EQ(order, (std::vector<int>{2, 0, 1}));
}

} // namespace
} // namespace mirvella::learning
