// The answers' line breaking as pure rules over measured sizes, then the quiz buttons laid out on
// the real play screen with long phrases and long words of every language, in both skins and
// both orientations: every text fits its button and the screen.
#include "app/presentation/QuizLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/learning/LessonFixture.h"
#include "tests/support/LayoutCheck.h"

namespace mirvella {
namespace {

using presentation::AnswerLines;
using presentation::ButtonSize;

struct LineCase {
    const char* name;
    std::vector<float> widths;
    float width;
    float gap;
    AnswerLines lines;
};

const LineCase kLineCases[] = {
    {"AnExactlyFullCandidateIsNotFormed", {5, 5}, 10, 0, {{0}, {1}}},
    {"TheGapCountsTowardsTheWidth", {4, 4}, 10, 2, {{0}, {1}}},
    {"JustUnderTheWidthSharesALine", {4, 4}, 10.5f, 2, {{0, 1}}},
    {"AnAnswerWiderThanTheAreaHasALineOfItsOwn", {12, 3, 3}, 10, 0, {{0}, {1, 2}}},
    {"TheFullestUpperLineWins", {5, 4, 3}, 10, 0, {{0, 1}, {2}}},
    {"AnswersThatAllFitStayOnOneLine", {2, 3, 2}, 10, 0, {{0, 1, 2}}},
    {"NoAnswersNoLines", {}, 10, 0, {}},
};

class BtListTest : public ::testing::TestWithParam<LineCase> { };

TEST_P(BtListTest, BreaksAsTheTableSays)
{
    const LineCase& c = GetParam();
    std::vector<ButtonSize> sizes;
    for (float w : c.widths)
        sizes.push_back({w, 1});
    EXPECT_EQ(presentation::BtList(sizes, c.width, c.gap), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Lines, BtListTest, ::testing::ValuesIn(kLineCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QuizLinesTest, PiecesKeepTheirOrderAndALineExactlyFullStays)
{
    const std::vector<ButtonSize> sizes{{3, 1}, {3, 1}, {4, 1}, {1, 1}};
    EXPECT_EQ(presentation::WrapInOrder(sizes, 10, 0), (AnswerLines{{0, 1, 2}, {3}}));
    EXPECT_EQ(presentation::WrapInOrder(sizes, 9.5f, 0), (AnswerLines{{0, 1}, {2, 3}}));
}

TEST(QuizLinesTest, LinesAreCentredAndStackedDownFromTheTop)
{
    const std::vector<ButtonSize> sizes{{5, 1}, {4, 1}, {3, 2}};
    const AnswerLines lines{{0, 1}, {2}};
    EXPECT_FLOAT_EQ(presentation::LinesHeight(lines, sizes, 0.5f), 3.5f);
    const auto at = presentation::PlaceLines(lines, sizes, 0, 10, 10, 0.5f, 0.5f);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_FLOAT_EQ(at[0][0], 0.25f); // 9.5 wide: 0.25 each side
    EXPECT_FLOAT_EQ(at[1][0], 5.75f);
    EXPECT_FLOAT_EQ(at[2][0], 3.5f);
    EXPECT_FLOAT_EQ(at[0][1], 10.0f);
    EXPECT_FLOAT_EQ(at[2][1], 8.5f);
}

// The unit search over a block whose height is 100 × the unit: the tries, and the unit kept.
struct SearchCase {
    const char* name;
    float available;
    std::vector<float> tries; // units measured, in order
    float unit;
};
const SearchCase kSearchCases[] = {
    {"NothingFitsKeepsTheFullUnit", 1, {1, 0.5f, 0.25f, 0.125f, 0.0625f, 1}, 1},
    {"TheFifthTryFitsAndIsTheUnit", 82, {1, 0.5f, 0.75f, 0.875f, 0.8125f}, 0.8125f},
    {"TheFifthTryTooTallFallsBackToTheLastFit", 80, {1, 0.5f, 0.75f, 0.875f, 0.8125f, 0.75f},
        0.75f},
    {"AFullFitNeedsOneMeasurement", 100, {1}, 1},
};
class UnitSearchTest : public testing::LessonTest,
                       public ::testing::WithParamInterface<SearchCase> { };

TEST_P(UnitSearchTest, BisectsAtMostFiveTimes)
{
    const SearchCase& c = GetParam();
    std::vector<float> tries;
    const float unit = M().PlayUnitSearch(1.0f, c.available, [&tries](float u) {
        tries.push_back(u);
        return 100.0f * u;
    });
    EXPECT_EQ(tries, c.tries);
    EXPECT_FLOAT_EQ(unit, c.unit);
    EXPECT_FLOAT_EQ(M().baseUnitAdaptive, c.unit);
}

INSTANTIATE_TEST_SUITE_P(Search, UnitSearchTest, ::testing::ValuesIn(kSearchCases),
    [](const auto& info) { return std::string(info.param.name); });

// ---- On the play screen ----

struct ScreenCase {
    int mode;
    int lang; // learned; the native language is the next one
    int skin;
    bool landscape;
    bool longWord; // one unbreakable word rather than a long sentence
};

std::string ScreenName(const ScreenCase& c)
{
    return "Mode" + std::to_string(c.mode) + "Language" + std::to_string(c.lang)
        + (c.skin ? "Dark" : "Light") + (c.landscape ? "Landscape" : "Portrait")
        + (c.longWord ? "LongWord" : "LongPhrase");
}

std::vector<ScreenCase> AllScreens()
{
    std::vector<ScreenCase> cases;
    for (int mode : {0, 1, 3})
        for (int lang = 0; lang < 5; ++lang)
            for (int skin : {0, 1})
                for (bool landscape : {false, true})
                    for (bool longWord : {false, true})
                        cases.push_back({mode, lang, skin, landscape, longWord});
    return cases;
}

// The longest interface line of a language, a long sentence in its own script.
std::string LongestLine(Main& m)
{
    std::string best;
    for (const std::string& line : m.phrasesInterface)
        if (line.size() > best.size() && line.find('|') == std::string::npos)
            best = line;
    return best;
}

// Its longest word, twice over with no blank: longer than any word of the content.
std::string LongWord(const std::string& line)
{
    std::string word, best;
    for (char ch : line + " ") {
        if (ch == ' ') {
            if (word.size() > best.size())
                best = word;
            word.clear();
        } else {
            word += ch;
        }
    }
    return best + best;
}

class QuizScreenTest : public testing::LessonTest,
                       public ::testing::WithParamInterface<ScreenCase> { };

TEST_P(QuizScreenTest, EveryTextFitsItsButtonAndTheScreen)
{
    const ScreenCase& c = GetParam();
    if (c.landscape)
        Resize(960, 540);
    M().gameSkin = c.skin;
    M().gameLangDest = c.lang;
    M().gameLangSrc = (c.lang + 1) % 5;
    M().gameHelp = 0xffff;
    LoadCatalogue();
    StartLesson(0, c.mode);
    ASSERT_EQ(M().state, 135);
    // Every line of the lesson becomes the long text of its language, and the question is asked
    // again with them.
    M().gameLangSrc = M().gameLangDest; // the native texts in the learned script
    M().InterfaceLoad();
    std::string text = LongestLine(M());
    if (c.longWord)
        text = LongWord(text);
    for (auto& line : M().phrasesDest)
        line = text;
    for (auto& line : M().phrasesSrc)
        line = text;
    M().PlayQuestion();
    M().ScreenUpdate(false);
    for (int i = 0; i < 10; ++i)
        Frame();
    const std::vector<std::string> problems = testing::CheckTextsFit(*M().interfaceGameObj, scene);
    for (const std::string& p : problems)
        ADD_FAILURE() << p;
    EXPECT_GT(M().baseUnitAdaptive, 0.0f);
    EXPECT_LE(M().baseUnitAdaptive, M().baseUnit);
}

INSTANTIATE_TEST_SUITE_P(Screens, QuizScreenTest, ::testing::ValuesIn(AllScreens()),
    [](const auto& info) { return ScreenName(info.param); });

class QuizUnitTest : public testing::LessonTest { };

TEST_F(QuizUnitTest, ShortAnswersKeepTheFullUnitAndARotationReusesAReducedOne)
{
    LoadCatalogue();
    M().gameHelp = 0xffff;
    StartLesson(0, 1);
    ASSERT_EQ(M().state, 135);
    EXPECT_FLOAT_EQ(M().baseUnitAdaptive, M().baseUnit) << "words fit at full size";
    const std::string long_(600, 'a');
    for (auto& line : M().phrasesSrc)
        line = long_.substr(0, 40) + " " + long_.substr(0, 40) + " " + long_.substr(0, 40);
    M().PlayQuestion();
    M().ScreenUpdate(false);
    const float reduced = M().baseUnitAdaptive;
    EXPECT_LT(reduced, M().baseUnit);
    M().ScreenUpdate(true); // a relayout of the same question searches no more
    EXPECT_FLOAT_EQ(M().baseUnitAdaptive, reduced);
}

TEST_F(QuizUnitTest, TheSwipeAreaIsTheQuestionsRectangleOnScreen)
{
    LoadCatalogue();
    M().gameHelp = 0xffff;
    StartLesson(0, 1);
    ASSERT_EQ(M().state, 135);
    const ui::Rect r = Button("Button_question")->WorldRect();
    const auto& a = M().swipeQuestionArea;
    EXPECT_NEAR(a[0], r.Left(), 0.5f);
    EXPECT_NEAR(a[1], r.Bottom(), 0.5f);
    EXPECT_NEAR(a[2], r.Right(), 0.5f);
    EXPECT_NEAR(a[3], r.Top(), 0.5f);
}

TEST_F(QuizUnitTest, ARelayoutAfterTheNextButtonWentKeepsTheAnswerAboveItsStrip)
{
    LoadCatalogue();
    M().gameHelp = 0xffff;
    StartLesson(0, 1);
    ASSERT_TRUE(AwaitQuestion());
    const std::string chosen = "Button_answer_" + std::to_string(M().gameQuestion);
    ASSERT_TRUE(Tap("Button_next")); // the reveal drops the next button
    ASSERT_EQ(Button("Button_next"), nullptr);
    // The reveal may drop the other answers, so a relayout may restack the lines; what must hold
    // is the strip: it keeps the height the next button had, and the answers stay above it.
    const float strip = M().screenAreas[2].w;
    ASSERT_GT(strip, 0.0f);
    M().ScreenInit();
    M().ScreenUpdate(true);
    EXPECT_NEAR(M().screenAreas[2].w, strip, 0.5f);
    const ui::Rect answer = Button(chosen)->WorldRect();
    EXPECT_GE(answer.Bottom(), strip) << "the answer reaches into the next button's strip";
}

} // namespace
} // namespace mirvella
