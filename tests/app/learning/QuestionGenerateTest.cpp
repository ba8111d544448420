// Main's question generator on a real controller: the counter and stamps, the forced intro
// question, the choices of each mode and section, reversal and the learn rule.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "app/learning/QuestionChoice.h"
#include "tests/app/controller/MainFixture.h"

namespace mirvella {
namespace {

// Builds each lesson by hand on a started controller, so a test can set ratings, states and totals
// itself before it calls DictionaryGenerate and reads the result back from Main's fields.
class QuestionGenerateTest : public testing::MainTest {
protected:
    // A lesson of `entries` fresh phrases of level 0 with learned lines "word<i>" (or `lines`).
    Main& Lesson(int mode, int section, int entries, std::vector<std::string> lines = {})
    {
        Main& m = Started();
        m.gameMode = mode;
        m.gameSection = section;
        m.gameLevel = 0;
        // Every lesson starts its counter at 100, so the first call to DictionaryGenerate stamps
        // 101, the number the tests below compare with.
        m.gameIter = 100;
        m.primaryIter = 100;
        // The records, ratings, locations and lines are parallel lists addressed by the same entry
        // index, so all of them get the same length; lines passed in by a test must also number
        // `entries`.
        m.dictState.assign(static_cast<size_t>(entries), phraseState2{});
        m.phrasesStates.assign(static_cast<size_t>(entries), RatingPair{});
        m.phrasesLoc.clear();
        // Locations carry the section in the millions: entry 2 of section 1 becomes 1000002.
        for (int i = 0; i < entries; ++i)
            m.phrasesLoc.push_back(section * 1000000 + i);
        if (lines.empty())
            for (int i = 0; i < entries; ++i)
                lines.push_back("word" + std::to_string(i));
        m.phrasesDest = lines;
        m.phrasesSrc = lines;
        m.levelStates.assign(1, levelState{0.0f, 0.0f, 0, 1});
        return m;
    }
};

// With state 1 on all three records there is no candidate left. The call still moves the counter
// from 100 to 101, so a caller can't take an unchanged counter as the sign of failure.
TEST_F(QuestionGenerateTest, NothingToAskReturnsFalseButTheCounterStillMoves)
{
    Main& m = Lesson(learning::kModeReading, 0, 3);
    for (auto& record : m.dictState)
        record.state = 1;
    EXPECT_FALSE(m.DictionaryGenerate());
    EXPECT_EQ(m.gameIter, 101);
}

TEST_F(QuestionGenerateTest, QuestionAndChoicesAreStampedWithTheNewCounter)
{
    Main& m = Lesson(learning::kModeReading, 0, 30);
    ASSERT_TRUE(m.DictionaryGenerate());
    EXPECT_EQ(m.gameIter, 101);
    const phraseState2& question = m.dictState[m.gameQuestion];
    EXPECT_EQ(question.questionIter, 101);
    EXPECT_EQ(question.answerIter, 101);
    ASSERT_EQ(m.gameAnswerList.size(), 5u);
    // A set of the same size as the list proves the five choices distinct; the count after it
    // proves that the question is among them exactly once.
    EXPECT_EQ(std::set<int>(m.gameAnswerList.begin(), m.gameAnswerList.end()).size(), 5u);
    EXPECT_EQ(std::count(m.gameAnswerList.begin(), m.gameAnswerList.end(), m.gameQuestion), 1);
    int stamped = 0;
    for (size_t i = 0; i < m.dictState.size(); ++i) {
        const bool offered
            = std::find(m.gameAnswerList.begin(), m.gameAnswerList.end(), static_cast<int>(i))
            != m.gameAnswerList.end();
        // Checked in both directions: an offered entry must carry 101 in answerIter, and an entry
        // that was not offered must not.
        EXPECT_EQ(m.dictState[i].answerIter == 101, offered) << i;
        // The comparison adds 0 or 1, so the sum counts the records stamped as asked, and only the
        // question itself may be one.
        stamped += m.dictState[i].questionIter == 101;
    }
    EXPECT_EQ(stamped, 1);
    EXPECT_TRUE(m.gameAnswerStages.empty());
    EXPECT_EQ(m.gameAnswerStageMax, 0);
}

// Eight calls giving eight different questions mean that none was repeated. The ninth call finds
// every phrase shown and returns false.
TEST_F(QuestionGenerateTest, IntroAsksEveryPhraseOnceWithItselfAsTheOnlyChoice)
{
    Main& m = Lesson(learning::kModeIntro, 0, 8);
    std::set<int> asked;
    for (int k = 0; k < 8; ++k) {
        ASSERT_TRUE(m.DictionaryGenerate()) << k;
        EXPECT_EQ(m.gameQuestionMode, learning::kTextQuestion);
        EXPECT_EQ(m.gameAnswerList, std::vector<int>{m.gameQuestion});
        asked.insert(m.gameQuestion);
    }
    EXPECT_EQ(asked.size(), 8u);
    EXPECT_FALSE(m.DictionaryGenerate());
}

TEST_F(QuestionGenerateTest, GoingBackForcesTheNextIntroQuestion)
{
    Main& m = Lesson(learning::kModeIntro, 0, 8);
    m.dictState[5].questionIter = 101; // shown already: only the forced question can bring it back
    // A forced question is used up by one call: questionId names entry 5 before it and is back at
    // -1 afterwards.
    m.questionId = 5;
    ASSERT_TRUE(m.DictionaryGenerate());
    EXPECT_EQ(m.gameQuestion, 5);
    EXPECT_EQ(m.questionId, -1);
    EXPECT_EQ(m.dictState[5].questionIter, 101);
}

struct ForcedOutsideCase {
    const char* name;
    int forced; // in a lesson of four entries
};

void PrintTo(const ForcedOutsideCase& c, std::ostream* os)
{
    *os << c.name;
}

// The valid indexes of a four-entry lesson are 0 to 3, so 4 tests the exact edge and 9 a value
// well beyond it.
const ForcedOutsideCase kForcedOutside[] = {
    {"OnePastTheLastEntry", 4},
    {"FarPastTheLastEntry", 9},
};

class ForcedQuestionOutsideTest : public QuestionGenerateTest,
                                  public ::testing::WithParamInterface<ForcedOutsideCase> { };

TEST_P(ForcedQuestionOutsideTest, IsForgottenAndAnEntryOfTheLessonIsAsked)
{
    Main& m = Lesson(learning::kModeIntro, 0, 4);
    // Room behind the records, so that an entry taken one past the end fails the checks below
    // instead of corrupting the heap.
    m.dictState.reserve(16);
    m.questionId = GetParam().forced;
    ASSERT_TRUE(m.DictionaryGenerate());
    EXPECT_GE(m.gameQuestion, 0);
    EXPECT_LT(m.gameQuestion, 4);
    EXPECT_EQ(m.questionId, -1);
}

INSTANTIATE_TEST_SUITE_P(QuestionGenerate, ForcedQuestionOutsideTest,
    ::testing::ValuesIn(kForcedOutside),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuestionGenerateTest, ForcedQuestionIsOnlyForTheIntro)
{
    Main& m = Lesson(learning::kModeReading, 0, 8);
    // Entry 2 is marked known, so a reading lesson would not pick it by itself. If it were asked,
    // that could only come from questionId, which must also stay at 2 because this mode does not
    // use it up.
    m.dictState[2].state = 1;
    m.questionId = 2;
    for (int k = 0; k < 6; ++k) {
        ASSERT_TRUE(m.DictionaryGenerate());
        EXPECT_NE(m.gameQuestion, 2);
    }
    EXPECT_EQ(m.questionId, 2);
}

// In section 1 the choices are the variant numbers 0, 1 and 2, not entry indexes. Sorting a copy
// checks the content while the original keeps its order; three variants have six possible orders,
// and 30 questions must show at least four of them.
TEST_F(QuestionGenerateTest, PhrasesSectionOffersTheThreeVariantsInRandomOrder)
{
    Main& m = Lesson(learning::kModeLearn, 1, 20);
    std::set<std::vector<int>> orders;
    for (int k = 0; k < 30; ++k) {
        ASSERT_TRUE(m.DictionaryGenerate());
        std::vector<int> sorted = m.gameAnswerList;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2}));
        orders.insert(m.gameAnswerList);
    }
    EXPECT_GT(orders.size(), 3u);
}

TEST_F(QuestionGenerateTest, WritingHelloGivesItsLettersThenOthersSortedForShow)
{
    Main& m = Lesson(learning::kModeWriting, 0, 4, {"Hello", "Thank you", "Water", "Goodbye"});
    // Entry 0 has the lowest text rating, 0 against 0.5, which makes "Hello" the question whatever
    // the random source gives.
    m.phrasesStates = {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}};
    ASSERT_TRUE(m.DictionaryGenerate());
    ASSERT_EQ(m.gameQuestion, 0);
    EXPECT_EQ(m.gameAnswerStageMax, 5);
    ASSERT_GE(m.gameAnswerStages.size(), 5u);
    // The right pieces come first and in spelling order, in lower case, and gameAnswerStageMax
    // tells how many they are. At most three extra letters follow them.
    EXPECT_EQ(std::vector<std::string>(m.gameAnswerStages.begin(), m.gameAnswerStages.begin() + 5),
        (std::vector<std::string>{"h", "e", "l", "l", "o"}));
    EXPECT_LE(m.gameAnswerStages.size(), 8u);
    std::vector<int> all(m.gameAnswerStages.size());
    std::iota(all.begin(), all.end(), 0);
    // The answer list holds indexes into the pieces, each exactly once, ordered by the text they
    // point to. With the five letters alone, "e h l l o" would be shown as 1, 0, then 2 and 3 in
    // either order, then 4.
    EXPECT_TRUE(std::is_permutation(
        m.gameAnswerList.begin(), m.gameAnswerList.end(), all.begin(), all.end()));
    for (size_t k = 1; k < m.gameAnswerList.size(); ++k)
        EXPECT_LE(
            m.gameAnswerStages[m.gameAnswerList[k - 1]], m.gameAnswerStages[m.gameAnswerList[k]]);
    EXPECT_FALSE(m.gameQuestionModeReverse);
}

// Only the variant before the first "|" is split, here into words instead of letters. "¿Dónde
// está?" loses its signs and capital and leaves two pieces, with at most four others after them.
TEST_F(QuestionGenerateTest, WritingDondeEstaInThePhrasesSection)
{
    Main& m = Lesson(learning::kModeWriting, 1, 3,
        {"¿Dónde está?|¿Dónde es?|¿Cuándo está?", "Buenos días, señor|a|b",
            "¡Muchas gracias!|a|b"});
    m.phrasesStates = {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}};
    ASSERT_TRUE(m.DictionaryGenerate());
    EXPECT_EQ(m.gameAnswerStageMax, 2);
    EXPECT_EQ(m.gameAnswerStages[0], "dónde");
    EXPECT_EQ(m.gameAnswerStages[1], "está");
    EXPECT_LE(m.gameAnswerStages.size(), 6u);
    EXPECT_EQ(m.gameAnswerList.size(), m.gameAnswerStages.size());
}

TEST_F(QuestionGenerateTest, PiecesOfTheLastQuestionDoNotLinger)
{
    Main& m = Lesson(learning::kModeWriting, 0, 2, {"Hi", "Yo"});
    ASSERT_TRUE(m.DictionaryGenerate());
    // The mode changes on the same controller, so the pieces of the writing question are still in
    // place when the reading question is made, and that call has to clear them.
    m.gameMode = learning::kModeReading;
    ASSERT_TRUE(m.DictionaryGenerate());
    EXPECT_TRUE(m.gameAnswerStages.empty());
    EXPECT_EQ(m.gameAnswerStageMax, 0);
}

TEST_F(QuestionGenerateTest, FullReverseChanceReversesEveryReadingQuestion)
{
    Main& m = Lesson(learning::kModeReading, 0, 10);
    m.gameReverseTask = 6;
    for (int k = 0; k < 10; ++k) {
        // The flag is put back to false before each call, so a true value must come from that call
        // and not from the one before.
        m.gameQuestionModeReverse = false;
        ASSERT_TRUE(m.DictionaryGenerate());
        EXPECT_TRUE(m.gameQuestionModeReverse);
    }
    // Listening questions stay unreversed even though gameReverseTask is still 6.
    m.gameMode = learning::kModeListening;
    m.gameQuestionModeReverse = false;
    ASSERT_TRUE(m.DictionaryGenerate());
    EXPECT_EQ(m.gameQuestionMode, learning::kListeningQuestion);
    EXPECT_FALSE(m.gameQuestionModeReverse);
}

TEST_F(QuestionGenerateTest, ListeningQuestionsGetChoicesWeakestAtListening)
{
    Main& m = Lesson(learning::kModeListening, 0, 6);
    // Entry 0 is asked (lowest listening rating); entries 4 and 5 are the weakest listeners left.
    m.phrasesStates
        = {{0.9f, 0.0f}, {0.0f, 0.9f}, {0.0f, 0.8f}, {0.0f, 0.7f}, {0.9f, 0.1f}, {0.9f, 0.2f}};
    ASSERT_TRUE(m.DictionaryGenerate());
    EXPECT_EQ(m.gameQuestion, 0);
    std::set<int> offered(m.gameAnswerList.begin(), m.gameAnswerList.end());
    // Ranked by the second number, entries 4, 5, 3 and 2 (0.1, 0.2, 0.7, 0.8) join the question
    // and entry 1 with 0.9 is left out. Ranking by the first number would have let entry 1 in,
    // since its text rating is 0.
    EXPECT_EQ(offered, (std::set<int>{0, 3, 4, 5, 2}));
}

// All ratings are full in both halves, so the level's total alone decides: at 99 the lesson ends,
// at 100 questions go on.
TEST_F(QuestionGenerateTest, LearnEndsOnAFullyRatedLevelBelowOneHundredOnly)
{
    Main& m = Lesson(learning::kModeLearn, 0, 3);
    m.phrasesStates.assign(3, RatingPair{1.0f, 1.0f});
    m.levelStates[0].total = 99;
    EXPECT_FALSE(m.DictionaryGenerate());
    m.levelStates[0].total = 100;
    EXPECT_TRUE(m.DictionaryGenerate());
}

TEST_F(QuestionGenerateTest, FavouritesLearnRuleUsesTheFavouritesTotal)
{
    Main& m = Lesson(learning::kModeLearn, 0, 3);
    m.gameLevel = kFavouritesLevel;
    m.phrasesStates.assign(3, RatingPair{1.0f, 1.0f});
    // Had the rule read this record, its 100 would have let the first call succeed; the false
    // result shows that favState is used for the favourites.
    m.levelStates[0].total = 100; // not the favourites' record
    m.favState.total = 80;
    EXPECT_FALSE(m.DictionaryGenerate());
    m.favState.total = 100;
    EXPECT_TRUE(m.DictionaryGenerate());
}

TEST_F(QuestionGenerateTest, SameSeedReplaysTheSameLesson)
{
    const auto play = [this](uint32_t seed) {
        // The seed is set before Open, so that whatever is drawn from here on, while opening or
        // asking, belongs to the same sequence.
        random = Random(seed);
        Open();
        Main& m = Lesson(learning::kModeLearn, 0, 30);
        std::vector<int> trace;
        for (int k = 0; k < 15; ++k) {
            if (!m.DictionaryGenerate())
                break;
            // Question and mode are packed into one number, entry 12 in mode 3 giving 123, and the
            // choices follow in their shown order. Two traces are therefore equal only if
            // questions, modes and order of choices all agree.
            trace.push_back(m.gameQuestion * 10 + m.gameQuestionMode);
            trace.insert(trace.end(), m.gameAnswerList.begin(), m.gameAnswerList.end());
        }
        return trace;
    };
    EXPECT_EQ(play(21), play(21));
    EXPECT_NE(play(21), play(22));
}

} // namespace
} // namespace mirvella
