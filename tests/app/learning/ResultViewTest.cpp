// The result screen on the real scene: what it shows at entry and after its entrances and
// count-ups, where continue and the back key lead, and that a menu open at entry holds the
// count-ups until it closes.
#include <gtest/gtest.h>

#include <string>

#include "app/controller/Constants.h"
#include "platform/ui/Button.h"
#include "tests/app/learning/ResultViewFixture.h"

namespace mirvella::testing {
namespace {

struct ShownCase {
    const char* name;
    LessonEnd end;
    const char* title;
    const char* body; // "Details", "State" or "Statistics"
    const char* digitsAtEntry;
    const char* digitsAtEnd;
    const char* firstPath; // a body text and what it shows at entry and at the end
    const char* firstAtEntry;
    const char* firstAtEnd;
    const char* secondPath;
    const char* secondAtEntry;
    const char* secondAtEnd;
    int continuesTo;
};

// English texts; the star check of 40 questions with 12 listening (9 right) and 30 right in all.
const ShownCase kShownCases[] = {
    {"UnlockCheckPassed", {10, 1, 40, 37, 1}, "Test", "State", "0", "92", "State/Status/Title",
        "Test passed", "Test passed", "State/Description",
        "The first 10 levels of this part are now open.",
        "The first 10 levels of this part are now open.", states::kLevelStart},
    {"UnlockCheckFailed", {10, 2, 40, 35, 0}, "Test", "State", "0", "87", "State/Status/Title",
        "Test not passed", "Test not passed", "State/Description",
        "Score 90% or more to open the first 6 levels of this part.",
        "Score 90% or more to open the first 6 levels of this part.", states::kLevelStart},
    {"StarCheckSilver", {20, 2, 40, 30, 2, 0, 12009}, "Test", "Statistics", "0", "75",
        "Statistics/Area/State", "0/28", "21/28", "Statistics/AreaVoice/State", "0/12", "9/12",
        states::kLevelStart},
    {"StarCheckWithoutStar", {20, 2, 40, 20, 0, 0, 10005}, "Test", "Statistics", "0", "50",
        "Statistics/Area/State", "0/30", "15/30", "Statistics/AreaVoice/State", "0/10", "5/10",
        states::kLevelStart},
    {"LevelCompleted", {1, 3, 8, 96, 1, 5, 3, 100}, "Level 4", "Details", "96", "100",
        "Details/Area/State", "0", "+5", "Details/AreaVoice/State", "0", "+3", states::kLevelStart},
    {"LevelPartWay", {2, 3, 8, 60, 1, 2, 6, 75}, "Level 4", "Details", "60", "75",
        "Details/Area/State", "0", "+2", "Details/AreaVoice/State", "0", "+6", states::kModeStart},
    {"WritingWithoutRightAnswers", {3, 3, 8, 10, 1, 0, 0, 10}, "Level 4", "Details", "10", "10",
        "Details/Area/Title", "Writing", "Writing", "Details/AreaVoice/State", "0", "0",
        states::kModeStart},
    {"Favourites", {1, kFavouritesLevel, 8, 30, 0, 4, 1, 40}, "Favourites", "Details", "30", "40",
        "Details/Area/Title", "Reading", "Reading", "Details/AreaVoice/State", "0", "+1",
        states::kModeStart},
};

class ResultShownTest : public ResultViewTest, public ::testing::WithParamInterface<ShownCase> { };

TEST_P(ResultShownTest, EntryAndCountUpsShowTheLesson)
{
    const ShownCase& c = GetParam();
    Enter(c.end);
    EXPECT_EQ(M().state, states::kResult);
    EXPECT_EQ(TextOf("Head/Title"), c.title);
    for (const char* body : {"Details", "State", "Statistics"})
        EXPECT_EQ(Shown(body), std::string(body) == c.body) << body;
    EXPECT_EQ(TextOf("Total/Digits"), c.digitsAtEntry);
    EXPECT_EQ(TextOf(c.firstPath), c.firstAtEntry);
    EXPECT_EQ(TextOf(c.secondPath), c.secondAtEntry);
    Frame(0.3f); // the entrances are still sliding: nothing has counted yet
    EXPECT_EQ(TextOf("Total/Digits"), c.digitsAtEntry);
    Settle();
    EXPECT_EQ(TextOf("Total/Digits"), c.digitsAtEnd);
    EXPECT_EQ(TextOf(c.firstPath), c.firstAtEnd);
    EXPECT_EQ(TextOf(c.secondPath), c.secondAtEnd);
    // "%" sits right after the digits, top-aligned with them.
    ui::Node& digits = Node("Total/Digits");
    ui::Node& percent = Node("Total/Percent");
    EXPECT_NEAR(percent.LocalPosition().x, digits.LocalPosition().x + digits.Size().x, 1e-3f);
    EXPECT_NEAR(percent.LocalPosition().y + percent.Size().y,
        digits.LocalPosition().y + digits.Size().y, 1e-3f);
    Node("Continue").AddButton().Click();
    EXPECT_EQ(M().state, c.continuesTo);
}

INSTANTIATE_TEST_SUITE_P(Results, ResultShownTest, ::testing::ValuesIn(kShownCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResultViewTest, TheBackKeyDoesWhatContinueDoes)
{
    Enter({1, 3, 8, 96, 1, 5, 3, 100});
    M().BackKeyApply();
    EXPECT_EQ(M().state, states::kLevelStart);
    Enter({1, 3, 8, 60, 1, 5, 3, 75});
    M().BackKeyApply();
    EXPECT_EQ(M().state, states::kModeStart);
}

TEST_F(ResultViewTest, ContinueIsIgnoredOnceTheScreenIsLeft)
{
    Enter({1, 3, 8, 60, 1, 5, 3, 75});
    Node("Continue").AddButton().Click();
    ASSERT_EQ(M().state, states::kModeStart);
    M().state = states::kPlayStart; // the mode list started a lesson before a late second tap
    M().GameResultContinue();
    EXPECT_EQ(M().state, states::kPlayStart);
}

TEST_F(ResultViewTest, ATotalAlreadyAtItsTargetStillPlacesThePercent)
{
    Enter({4, 3, 8, 100, 2, 8, 0, 100});
    Settle();
    ui::Node& digits = Node("Total/Digits");
    EXPECT_EQ(TextOf("Total/Digits"), "100");
    EXPECT_NEAR(
        Node("Total/Percent").LocalPosition().x, digits.LocalPosition().x + digits.Size().x, 1e-3f);
}

TEST_F(ResultViewTest, AMenuOpenAtEntryHoldsTheCountUpsUntilItCloses)
{
    M().stateMenu = 100;
    Enter({1, 3, 8, 60, 1, 5, 3, 75});
    Settle();
    EXPECT_EQ(TextOf("Total/Digits"), "60");
    EXPECT_EQ(TextOf("Details/Area/State"), "0");
    M().stateMenu = 0;
    M().ScreenUpdate(false); // the relayout after the menu closed
    Settle();
    EXPECT_EQ(TextOf("Total/Digits"), "75");
    EXPECT_EQ(TextOf("Details/Area/State"), "+5");
}

TEST_F(ResultViewTest, ALaterResultStartsFromItsOwnNumbers)
{
    Enter({20, 2, 40, 30, 2, 0, 12009});
    Settle();
    Enter({1, 3, 8, 40, 1, 1, 2, 50});
    EXPECT_EQ(TextOf("Total/Digits"), "40");
    EXPECT_EQ(TextOf("Details/Area/State"), "0");
    EXPECT_FALSE(Shown("Statistics"));
    Settle();
    EXPECT_EQ(TextOf("Total/Digits"), "50");
}

TEST_F(ResultViewTest, ARotationLaysTheScreenOutAgainAndKeepsItsNumbers)
{
    Enter({1, 3, 8, 60, 1, 5, 3, 75});
    Settle();
    Resize(960, 540);
    M().ScreenInit();
    M().ScreenUpdate(true); // the frame step's relayout after a change of size
    Settle();
    EXPECT_EQ(TextOf("Total/Digits"), "75");
    EXPECT_EQ(TextOf("Details/Area/State"), "+5");
    // Landscape: the total in the left half, the body in the right half.
    ui::Node& digits = Node("Total/Digits");
    EXPECT_LT(digits.LocalPosition().x + digits.Size().x, 0.0f);
    EXPECT_GT(Node("Details/Area").LocalPosition().x, 0.0f);
}

TEST_F(ResultViewTest, TheBodyTopIsBelowTheTotalInPortrait)
{
    Enter({1, 3, 8, 60, 1, 5, 3, 75});
    Settle();
    ui::Node& digits = Node("Total/Digits");
    ui::Node& row = Node("Details/Area");
    // The first row hangs from its top; the digits stand on their bottom.
    EXPECT_GT(digits.LocalPosition().y, row.LocalPosition().y);
    EXPECT_LT(
        digits.LocalPosition().y + digits.Size().y, M().screenAreas[0].y - M().screenAreas[0].w);
}

} // namespace
} // namespace mirvella::testing
