// The pure rules of a lesson: its length, the judging of a choice, the piece line, the check
// lessons' outcome and the hints a mode offers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controller/Constants.h"
#include "app/learning/Answers.h"
#include "app/learning/LessonEnd.h"
#include "app/learning/QuestionPhases.h"

namespace mirvella::learning {
namespace {

// Each rule is a plain function call checked against fixed expectations. Length, judging and piece
// lines are driven by tables: a row carries its inputs and the expected result, and a
// parameterised test runs once per row. The check outcome and hint tests call their functions
// directly, mostly at the values where a result changes. No state passes from one test to another,
// so a new rule case usually needs just one more row. The name in a row becomes part of the test's
// name, so it must be unique in its table and hold only letters, digits or underscores.
struct LengthCase {
    const char* name;
    int mode, section, size, open, length;
};
// An ordinary lesson has a fixed length by section and size, not capped by what is open: one open
// word still gives 30. A check takes what is open up to a cap, 60 in section 0 and 40 in section
// 1, so 41 open phrases give 40. Zero open gives 0 before any of this counts.
const LengthCase kLengthCases[] = {
    {"NothingOpenIsNoLessonWhateverTheMode", 1, 0, 2, 0, 0},
    {"NothingOpenInACheckIsNoLesson", 20, 0, 2, 0, 0},
    {"WordsSmallLessonIsEight", 1, 0, 0, 30, 8},
    {"WordsLargeLessonIsThirtyEvenWithOneOpen", 3, 0, 2, 1, 30},
    {"PhrasesSmallLessonRoundsFiveThirdsDownToFive", 2, 1, 0, 20, 5},
    {"PhrasesMiddleLessonIsTen", 4, 1, 1, 20, 10},
    {"PhrasesLargeLessonIsTwenty", 1, 1, 2, 20, 20},
    {"ACheckTakesAtMostSixtyInTheWordsSection", 10, 0, 1, 80, 60},
    {"ACheckOfFewerTakesThemAll", 20, 0, 1, 25, 25},
    {"ACheckTakesAtMostFortyInThePhrasesSection", 20, 1, 1, 41, 40},
    {"TheIntroTakesEveryOpenPhrase", 0, 0, 0, 17, 17},
};
class LessonLengthTest : public ::testing::TestWithParam<LengthCase> { };
TEST_P(LessonLengthTest, MatchesTable)
{
    const auto& c = GetParam();
    EXPECT_EQ(LessonLength(c.mode, c.section, c.size, c.open), c.length);
}
INSTANTIATE_TEST_SUITE_P(Lengths, LessonLengthTest, ::testing::ValuesIn(kLengthCases),
    [](const auto& info) { return std::string(info.param.name); });

struct JudgeCase {
    const char* name;
    JudgeInput in;
    int action;
};
// Fills only what the writing mode is judged by: the chosen piece, the expected piece and whether
// more follow. The line fields keep their defaults.
JudgeInput Writing(std::string_view chosen, std::string_view piece, bool more, bool reveal = false)
{
    JudgeInput in;
    in.gameMode = 3;
    in.id = 4;
    in.chosen = chosen;
    in.piece = piece;
    in.morePieces = more;
    in.reveal = reveal;
    return in;
}
// The counterpart for modes that pick a whole line; the piece fields and the reveal flag keep
// their defaults.
JudgeInput Choice(int mode, int section, int id, std::string_view chosen, std::string_view question)
{
    JudgeInput in;
    in.gameMode = mode;
    in.section = section;
    in.id = id;
    in.chosenLine = chosen;
    in.questionLine = question;
    return in;
}
// In section 0 the two lines are compared without regard to case. In section 1 the id decides:
// equal lines with id 2 are wrong, while "x" against "y" with id 0 is right. An id of -1 stands
// for a reveal with no button pressed.
const JudgeCase kJudgeCases[] = {
    {"AWrongPieceGoesBackToNormal", Writing("a", "b", true), kActWrongPiece},
    {"NoPieceLeftCannotBeMatched", Writing("a", "", false), kActWrongPiece},
    {"ARightPieceWithMoreToCome", Writing("b", "b", true), kActRightPiece},
    {"TheLastRightPieceIsRight", Writing("b", "b", false), kActRight},
    {"AWritingRevealIsRight", Writing("", "", false, true), kActRight},
    {"ADifferentLineIsWrong", Choice(1, 0, 3, "dog", "cat"), kActWrong},
    {"ADifferentLineIsWrongForGoodInACheck", Choice(20, 0, 3, "dog", "cat"), kActWrongCheck},
    {"TheSameLineIgnoringCaseIsRight", Choice(1, 0, 3, "Cat", "cAT"), kActRight},
    {"ARevealWithoutAButtonIsRight", Choice(2, 0, -1, "", "cat"), kActRight},
    {"APhraseVariantOtherThanTheFirstIsWrong", Choice(4, 1, 2, "same", "same"), kActWrong},
    {"ThePhrasesFirstVariantIsRight", Choice(10, 1, 0, "x", "y"), kActRight},
};
class JudgeAnswerTest : public ::testing::TestWithParam<JudgeCase> { };
TEST_P(JudgeAnswerTest, MatchesTable)
{
    EXPECT_EQ(JudgeAnswer(GetParam().in), GetParam().action);
}
INSTANTIATE_TEST_SUITE_P(Judging, JudgeAnswerTest, ::testing::ValuesIn(kJudgeCases),
    [](const auto& info) { return std::string(info.param.name); });

struct PieceCase {
    const char* name;
    const char* line;
    const char* piece;
    size_t from;
    const char* shown;
};
// The search starts at the given offset and the result is the line up to the end of the match, in
// the line's own case. For "hello", "l" and 3 the match is at index 3, giving "hell"; a search
// from 0 would stop at "hel". "morning" sought from 4 is found at 5 and ends at 12.
const PieceCase kPieceCases[] = {
    {"AtTheEndNothingIsShown", "hello", "o", 5, ""},
    {"AMissingPieceShowsNothing", "hello", "z", 0, ""},
    {"TheFirstLetterIgnoringCase", "Hello", "h", 0, "H"},
    {"ARepeatedLetterIsFoundAfterTheLineSoFar", "hello", "l", 3, "hell"},
    {"AWordOfAPhrase", "Good morning, Anna", "morning", 4, "Good morning"},
};
class PieceLineTest : public ::testing::TestWithParam<PieceCase> { };
TEST_P(PieceLineTest, MatchesTable)
{
    const auto& c = GetParam();
    EXPECT_EQ(PieceLine(c.line, c.piece, c.from), c.shown);
}
INSTANTIATE_TEST_SUITE_P(Pieces, PieceLineTest, ::testing::ValuesIn(kPieceCases),
    [](const auto& info) { return std::string(info.param.name); });

// 35 of 40 is 87.5 and gives 87, so rounding never lifts a result over a bound. Zero of zero must
// give 0 and not divide. The value of CheckStars does not grow with the percentage: 70 to 89 gives
// 2, while 90 gives 1.
TEST(CheckOutcomeTest, PercentsRoundDownAndTheThresholdsHoldAtTheirBounds)
{
    EXPECT_EQ(CheckPercent(0, 0), 0);
    EXPECT_EQ(CheckPercent(36, 40), 90);
    EXPECT_EQ(CheckPercent(35, 40), 87);
    EXPECT_EQ(CheckPercent(41, 60), 68);
    EXPECT_FALSE(CheckUnlocks(89));
    EXPECT_TRUE(CheckUnlocks(90));
    EXPECT_EQ(CheckStars(69), 0);
    EXPECT_EQ(CheckStars(70), 2);
    EXPECT_EQ(CheckStars(89), 2);
    EXPECT_EQ(CheckStars(90), 1);
}

TEST(CheckOutcomeTest, AnUnlockOpensFromItsPartsStartToTheSegmentsEnd)
{
    const std::span<const int> parts = gamePartSizeArray[0];
    const std::span<const int> segments = gameSegmentSizeArray[0];
    // Segment 2 holds levels 10–15; its part starts at 10; the segment ends at 16.
    const LevelRange r = UnlockRange(parts, segments, 2, 350);
    EXPECT_EQ(r.first, 10);
    EXPECT_EQ(r.last, 16);
    // Segment 1 (4–9) lies in the first part: from level 0 up to 10.
    EXPECT_EQ(UnlockRange(parts, segments, 1, 350).first, 0);
    EXPECT_EQ(UnlockRange(parts, segments, 1, 350).last, 10);
    // The catalogue may end before the level after the segment.
    EXPECT_EQ(UnlockRange(parts, segments, 1, 8).last, 7);
    // An unknown segment gives a range whose first lies above its last, so a loop from first to
    // last does nothing.
    const LevelRange none = UnlockRange(parts, segments, 99, 350);
    EXPECT_GT(none.first, none.last);
}

TEST(LessonHintsTest, EachModeOffersItsHintsInOrder)
{
    // Copies the hints into a vector so that they can be compared with a literal list; the
    // comparison covers order as well as content.
    const auto list = [](int mode) {
        const auto s = LessonHints(mode);
        return std::vector<int>(s.begin(), s.end());
    };
    EXPECT_EQ(list(0), (std::vector<int>{8, 6, 12, 1}));
    EXPECT_EQ(list(2), (std::vector<int>{2, 11}));
    EXPECT_EQ(list(3), (std::vector<int>{2}));
    EXPECT_TRUE(list(20).empty());
    EXPECT_EQ(LessonHintText(6, 1), 147);
    EXPECT_EQ(LessonHintText(8, 0), 134);
    EXPECT_TRUE(LessonHintOpensSettings(1));
    EXPECT_FALSE(LessonHintOpensSettings(11));
}

} // namespace
} // namespace mirvella::learning
