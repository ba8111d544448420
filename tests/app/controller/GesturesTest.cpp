/*
 * Feeds touch paths to NextSwipe one frame at a time and compares the final gesture state, the
 * actions fired and the last button offset with a table. RunPath plays the caller's part: it
 * copies the state and start position from each step into the next input, which is how a gesture
 * lives on over several frames. LiveSwipesIn, which tells what swipes a situation accepts, has a
 * table of its own. The last tests go through GestureStep on a real Main, where the actions reach
 * its menu routines.
 */
#include "app/controller/Gestures.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/presentation/Areas.h"
#include "tests/app/controller/MainFixture.h"

namespace mirvella::controller {
namespace {

// Positions are in layout units from the bottom-left corner; each case runs at two UI scales.
// Bounds are reached on exact multiples: a travel measured from 0 or between powers of two of the
// unit comes out exactly, so "exactly 2u" really is 2u in floating point.
struct Point {
    float x;
    float y;
};

// Names for the screens a path can run on; ContextOf turns each into the numbers NextSwipe reads.
enum class Situation {
    SectionList,
    PartList,
    Lesson,
    LessonMode1,
    Favourites,
    MenuOverSections,
    MenuOverLevels,
    MenuOverLesson,
    MessageOverLesson
};

enum class Ending { Held, Lifted, Lost }; // still down, lifted, no longer down without an up

// One touch from start to end, with its outcome. For example,
// RightSwipeShortOfFourUnitsFollowsTheFinger goes down at (4, 0). At (6, 0.5) it has moved 2 units
// right, past the 1 unit that fixes a direction. At (7.5, 0.5) it has travelled 3.5, short of the
// 4 that fire, so the state stays kSwipeRight and the buttons stand at (3.5, 0), with the half
// unit of upward drift dropped.
struct PathCase {
    const char* name;
    Situation where;
    Point start;
    // Each point is one further frame with the finger held down; start is the touch-down frame
    // before them.
    std::vector<Point> moves;
    Ending ending;
    int expectedState;
    // All actions of the path in order, so a swipe that fires twice fails. One axis must clearly
    // outweigh the other: 2.5 units across with 2 up is exactly at the bound and fires nothing,
    // while 2.1 across with 1 up opens the menu.
    std::vector<SwipeAction> expectedActions;
    // No value and {0, 0} are different results: the second means the buttons were expressly sent
    // home.
    std::optional<Point> lastButtons; // the last ButtonsPos call, none when never called
    int initialState = kSwipeNone;    // a gesture left over from an earlier touch
    // Matters when initialState is a running gesture: the stale drag row begins with a right swipe
    // from (4, 0), and the new touch has to clear it.
    Point initialStart{0, 0};
};

using A = SwipeAction;

// Question button: left 2, bottom 0, right 12, top 8. Left strip: x < 1.5. Menu panel edge: 11.
const PathCase kPathCases[] = {
    // Nothing starts or nothing fires.
    {"StartOnTheStripBoundStartsNoMenuSwipe", Situation::SectionList, {1.5f, 5}, {{4, 5}},
        Ending::Held, kSwipeNone, {}, {}},
    {"PartListOpensNoMenu", Situation::PartList, {0.5f, 5}, {{3, 5}}, Ending::Held, kSwipeNone, {},
        {}},
    {"SteepStripSwipeEndsWithoutTheMenu", Situation::SectionList, {1.4f, 5}, {{3.5f, 6.8f}},
        Ending::Held, kSwipeNone, {}, {}},
    {"AtTheDominanceBoundTheMenuStaysShut", Situation::SectionList, {0, 0}, {{2.5f, 2}},
        Ending::Held, kSwipeNone, {}, {}},
    {"JustShortOfTwoUnitsTheMenuSwipeWaits", Situation::SectionList, {0, 5}, {{1.98f, 5}},
        Ending::Held, kSwipeMenu, {}, {}},
    {"LiftedBeforeTwoUnitsTheMenuStaysShut", Situation::SectionList, {0, 5}, {{1.98f, 5}},
        Ending::Lifted, kSwipeNone, {}, {}},
    {"QuestionSwipeInModeOneIsNotTracked", Situation::LessonMode1, {4, 0}, {{8, 0}}, Ending::Held,
        kSwipeNone, {}, {}},
    {"StartBetweenStripAndQuestionStartsNothing", Situation::Lesson, {1.8f, 5}, {{6, 5}, {9, 5}},
        Ending::Held, kSwipeNone, {}, {}},
    {"AMessageStopsEveryGesture", Situation::MessageOverLesson, {0, 5}, {{3, 5}}, Ending::Held,
        kSwipeNone, {}, {}},
    {"MenuOverTheLevelListTakesNoSwipe", Situation::MenuOverLevels, {4, 5}, {{1, 5}}, Ending::Held,
        kSwipeNone, {}, {}},
    {"StartAtThePanelEdgeStartsNoClosingSwipe", Situation::MenuOverSections, {11, 5}, {{8, 5}},
        Ending::Held, kSwipeNone, {}, {}},
    {"SteepLeftSwipeEndsWithoutClosing", Situation::MenuOverSections, {4, 0}, {{2, 2}},
        Ending::Held, kSwipeNone, {}, {}},
    {"ShortOfTwoUnitsTheMenuStaysOpen", Situation::MenuOverSections, {4, 5}, {{2.05f, 5}},
        Ending::Held, kSwipeMenu, {}, {}},
    {"JustShortOfOneUnitTheQuestionSwipeHasNoDirection", Situation::Lesson, {4, 0}, {{4, 0.99f}},
        Ending::Held, kSwipeQuestion, {}, {}},
    {"UpSwipeInTheFavouritesIsGivenUp", Situation::Favourites, {6, 0}, {{6, 4}}, Ending::Held,
        kSwipeGivenUp, {}, {}},
    {"LiftingAGivenUpFavouritesSwipeDoesNothing", Situation::Favourites, {6, 0}, {{6, 4}},
        Ending::Lifted, kSwipeNone, {}, Point{0, 0}},
    {"DiagonalSwipeIsGivenUp", Situation::Lesson, {4, 0}, {{5.5f, 0}, {6, 2}}, Ending::Held,
        kSwipeGivenUp, {}, Point{0, 0}},
    {"LiftingADiagonalSwipeDoesNothing", Situation::Lesson, {4, 0}, {{5.5f, 0}, {6, 2}, {9, 2}},
        Ending::Lifted, kSwipeNone, {}, Point{0, 0}},
    {"AtTheDominanceBoundTheQuestionSwipeIsGivenUp", Situation::Lesson, {4, 0}, {{4, 1}, {2, 2.5f}},
        Ending::Held, kSwipeGivenUp, {}, Point{0, 0}},
    {"TurningOntoTheOtherAxisGivesTheSwipeUp", Situation::Lesson, {4, 0}, {{5.5f, 0}, {5.5f, 4.5f}},
        Ending::Held, kSwipeGivenUp, {}, Point{0, 0}},
    {"ATouchNoLongerDownEndsTheDrag", Situation::Lesson, {4, 0}, {{4, 2}}, Ending::Lost, kSwipeNone,
        {}, Point{0, 0}},
    {"AStaleDragIsClearedByATouchThatStartsNothing", Situation::Lesson, {1.8f, 5}, {{6, 5}},
        Ending::Held, kSwipeNone, {}, Point{0, 0}, kSwipeRight, {4, 0}},
    // Swipes that fire or follow the finger.
    {"StripSwipeOpensTheMenu", Situation::SectionList, {1.4f, 5}, {{3.5f, 6}}, Ending::Held,
        kSwipeNone, {A::MenuOpen}, {}},
    {"AtExactlyTwoUnitsTheMenuOpens", Situation::SectionList, {0, 5}, {{2, 5}}, Ending::Held,
        kSwipeNone, {A::MenuOpen}, {}},
    {"StripSwipeInALessonOpensTheMenu", Situation::Lesson, {1, 5}, {{3.2f, 5}}, Ending::Held,
        kSwipeNone, {A::MenuOpen}, {}},
    {"LeftSwipeOnThePanelClosesTheMenu", Situation::MenuOverSections, {4, 5}, {{2, 5}},
        Ending::Held, kSwipeNone, {A::MenuClose}, {}},
    {"LeftSwipeOverALessonClosesTheMenu", Situation::MenuOverLesson, {4, 5}, {{2, 5}}, Ending::Held,
        kSwipeNone, {A::MenuClose}, {}},
    {"TheQuestionEdgeStartsASwipe", Situation::Lesson, {2, 5}, {{2, 5.5f}}, Ending::Held,
        kSwipeQuestion, {}, {}},
    {"AtExactlyOneUnitTheSwipeTakesItsDirection", Situation::Lesson, {4, 0}, {{4.5f, 1}},
        Ending::Held, kSwipeUp, {}, Point{0, 1}},
    {"RightSwipeShortOfFourUnitsFollowsTheFinger", Situation::Lesson, {4, 0},
        {{6, 0.5f}, {7.5f, 0.5f}}, Ending::Held, kSwipeRight, {}, Point{3.5f, 0}},
    {"RightSwipeOfFourUnitsGoesBack", Situation::Lesson, {4, 0}, {{6, 0}, {8, 0}}, Ending::Held,
        kSwipeNone, {A::Prev}, Point{0, 0}},
    {"LeftSwipeOfFourUnitsSkips", Situation::Lesson, {8, 0}, {{6, 0}, {4, 0}}, Ending::Held,
        kSwipeNone, {A::Skip}, Point{0, 0}},
    {"UpSwipeShortOfFourUnitsFollowsTheFinger", Situation::Lesson, {6, 0}, {{6, 3.98f}},
        Ending::Held, kSwipeUp, {}, Point{0, 3.98f}},
    {"UpSwipeOfFourUnitsMarksAFavourite", Situation::Lesson, {6, 0}, {{6, 2}, {6, 4}}, Ending::Held,
        kSwipeNone, {A::Fav}, Point{0, 0}},
    {"DownSwipeOfFourUnitsGoesOn", Situation::Lesson, {6, 8}, {{6, 6}, {6, 4}}, Ending::Held,
        kSwipeNone, {A::Next}, Point{0, 0}},
    {"OneFrameOfFourUnitsFiresAtOnce", Situation::Lesson, {4, 0}, {{8, 0}}, Ending::Held,
        kSwipeNone, {A::Prev}, Point{0, 0}},
    {"ReturningNearTheStartRevivesTheSwipe", Situation::Lesson, {4, 0},
        {{5.5f, 0}, {6, 2}, {4.5f, 0}, {8, 0}}, Ending::Held, kSwipeNone, {A::Prev}, Point{0, 0}},
    {"BackNearTheStartTheButtonsGoHome", Situation::Lesson, {4, 0}, {{6, 0}, {4.5f, 0.5f}},
        Ending::Held, kSwipeQuestion, {}, Point{0, 0}},
    {"LiftingAFollowedSwipePutsTheButtonsBack", Situation::Lesson, {4, 0}, {{6, 0}}, Ending::Lifted,
        kSwipeNone, {}, Point{0, 0}},
};

// Filled by position here and in kLiveCases, so the order of the fields must not change.
struct Context {
    int state;
    int stateMenu;
    int stateMessage;
    int gameMode;
    int gameLevel;
};

// Level 3 stands for an ordinary lesson and 991 for the favourites, where an upward swipe is given
// up instead of marking one. A question swipe is tracked in mode 0 but not in mode 1.
Context ContextOf(Situation where)
{
    switch (where) {
    case Situation::SectionList:
        return {95, 0, 0, 0, 0};
    case Situation::PartList:
        return {105, 0, 0, 0, 0};
    case Situation::Lesson:
        return {135, 0, 0, 0, 3};
    case Situation::LessonMode1:
        return {135, 0, 0, 1, 3};
    case Situation::Favourites:
        return {135, 0, 0, 0, 991};
    case Situation::MenuOverSections:
        return {95, 100, 0, 0, 0};
    case Situation::MenuOverLevels:
        return {115, 100, 0, 0, 3};
    case Situation::MenuOverLesson:
        return {135, 130, 0, 0, 3};
    case Situation::MessageOverLesson:
        return {135, 0, 1, 0, 3};
    }
    // The switch has no default, so compilers can warn about an enumerator that was left out; this
    // return covers values outside the enum.
    return {};
}

struct PathResult {
    int state = 0;
    std::vector<SwipeAction> actions;
    // The table gives the same offset in layout units, so the test multiplies by the unit before
    // comparing.
    std::optional<Point> lastButtons; // pixels
};

// Plays one row at unit u and returns what is left after its last frame. Every position and area
// is multiplied by u, so a row must come out the same at each scale; a bound written in pixels
// would break at one of them.
PathResult RunPath(const PathCase& c, float u)
{
    const Context ctx = ContextOf(c.where);
    SwipeInput in;
    in.unit = u;
    in.state = ctx.state;
    in.stateMenu = ctx.stateMenu;
    in.stateMessage = ctx.stateMessage;
    in.gameMode = ctx.gameMode;
    in.gameLevel = ctx.gameLevel;
    in.menuEdge = 11 * u;
    in.questionArea = {2 * u, 0, 12 * u, 8 * u};
    // Normally kSwipeNone; a row can put an old gesture here to see how the next touch treats it.
    in.swipeState = c.initialState;
    in.startX = c.initialStart.x * u;
    in.startY = c.initialStart.y * u;
    PathResult out;
    const auto frame = [&](TouchSample t) {
        in.touch = t;
        const SwipeStep step = NextSwipe(in);
        // Without this copying back, each frame would look like the first and no travel could
        // build up.
        in.swipeState = step.swipeState;
        in.startX = step.startX;
        in.startY = step.startY;
        // None is left out, so an empty expected list means that no frame of the path fired.
        if (step.action != SwipeAction::None)
            out.actions.push_back(step.action);
        // Later calls replace earlier ones, so after a followed swipe that is lifted just the
        // return to {0, 0} remains.
        if (step.movesButtons)
            out.lastButtons = Point{step.buttonsX, step.buttonsY};
    };
    // The three flags are down, up and held; down is true in this first frame alone.
    frame({c.start.x * u, c.start.y * u, true, false, true});
    Point last = c.start;
    for (const Point& p : c.moves) {
        frame({p.x * u, p.y * u, false, false, true});
        last = p;
    }
    // The closing frame repeats the last position, so the travel is unchanged and the flags alone
    // decide. Lifted reports an up, Lost reports neither up nor held, and a Held path gets no
    // closing frame.
    if (c.ending == Ending::Lifted)
        frame({last.x * u, last.y * u, false, true, false});
    else if (c.ending == Ending::Lost)
        frame({last.x * u, last.y * u, false, false, false});
    out.state = in.swipeState;
    return out;
}

// Each parameter pairs a row with one of the two UI scales.
class SwipePathTest : public ::testing::TestWithParam<std::tuple<PathCase, int>> { };

TEST_P(SwipePathTest, GivesTheStateAndActions)
{
    const auto& [c, scale] = GetParam();
    const float u = presentation::BaseUnit(540, 960, scale);
    const PathResult r = RunPath(c, u);
    EXPECT_EQ(r.state, c.expectedState);
    EXPECT_EQ(r.actions, c.expectedActions);
    // This has to stop the test: the lines below read r.lastButtons, which would be empty if just
    // the table had a value.
    ASSERT_EQ(r.lastButtons.has_value(), c.lastButtons.has_value());
    if (c.lastButtons) {
        // Offsets are differences of scaled floats, so they are compared within a thousandth of a
        // pixel.
        EXPECT_NEAR(r.lastButtons->x, c.lastButtons->x * u, 1e-3f);
        EXPECT_NEAR(r.lastButtons->y, c.lastButtons->y * u, 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Gestures, SwipePathTest,
    ::testing::Combine(::testing::ValuesIn(kPathCases), ::testing::Values(3, 5)),
    [](const auto& info) {
        // Each row runs once per scale and test names must be unique, so the scale becomes part of
        // the name.
        return std::string(std::get<0>(info.param).name) + "AtScale"
            + std::to_string(std::get<1>(info.param));
    });

TEST(GesturesTest, TheTwoScalesGiveDifferentUnits)
{
    // Otherwise the table's second scale would prove nothing.
    EXPECT_NE(presentation::BaseUnit(540, 960, 3), presentation::BaseUnit(540, 960, 5));
}

struct LiveCase {
    const char* name;
    Context ctx;
    LiveSwipes expected;
};

// The rows sit on both sides of each bound. With a menu open, 64 takes no swipe, 69 and 109 take
// the closing one, and 110 takes none again. With nothing open, 94 takes none and 99 can open the
// menu; 134 takes none, and 139 in mode 0 has the question swipes as well. State 136 in mode 2
// keeps just the opening swipe.
const LiveCase kLiveCases[] = {
    {"MessageStopsAll", {135, 0, 1, 0, 0}, LiveSwipes::None},
    {"MenuOverTheSyncErrorCloses", {69, 100, 0, 0, 0}, LiveSwipes::MenuClosing},
    {"MenuJustBelowTheSyncStatesTakesNone", {64, 100, 0, 0, 0}, LiveSwipes::None},
    {"MenuOverThePartListCloses", {109, 100, 0, 0, 0}, LiveSwipes::MenuClosing},
    {"MenuOverTheLevelListStartTakesNone", {110, 100, 0, 0, 0}, LiveSwipes::None},
    {"MenuOverTheResultTakesNone", {145, 100, 0, 0, 0}, LiveSwipes::None},
    {"SectionListStartTakesNone", {94, 0, 0, 0, 0}, LiveSwipes::None},
    {"SectionListOpens", {99, 0, 0, 0, 0}, LiveSwipes::MenuOpening},
    {"LessonLoadingTakesNone", {134, 0, 0, 0, 0}, LiveSwipes::None},
    {"IntroLessonHasQuestionSwipes", {139, 0, 0, 0, 0}, LiveSwipes::MenuOpeningAndQuestion},
    {"ListeningLessonOnlyOpens", {136, 0, 0, 2, 0}, LiveSwipes::MenuOpening},
    {"ResultScreenTakesNone", {145, 0, 0, 0, 0}, LiveSwipes::None},
};

class LiveSwipesTest : public ::testing::TestWithParam<LiveCase> { };

TEST_P(LiveSwipesTest, MatchesTheSituation)
{
    const LiveCase& c = GetParam();
    // The level is not passed on, so the last number of each row's context has no effect here.
    EXPECT_EQ(
        LiveSwipesIn(c.ctx.state, c.ctx.stateMenu, c.ctx.stateMessage, c.ctx.gameMode), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Gestures, LiveSwipesTest, ::testing::ValuesIn(kLiveCases),
    [](const auto& info) { return std::string(info.param.name); });

// The gesture step on a real Main: its menu routines carry out what the swipes ask for.
class GestureStepTest : public testing::MainTest {
protected:
    // One call is one frame: it replaces the touch sample and runs the step once, so a swipe needs
    // at least two calls.
    void Touch(float x, float y, bool down, bool up, bool held)
    {
        main->touch = {x, y, down, up, held};
        main->GestureStep();
    }
};

TEST_F(GestureStepTest, ASwipeFromTheLeftEdgeOpensTheMainMenu)
{
    main->state = 95;
    main->baseUnit = 40;
    // At 40 pixels a unit the left strip is 1.5 × 40 = 60 pixels wide, so 20 lies inside it.
    // Moving on to 101 is a travel of 81, just over the two units, or 80 pixels, that open the
    // menu.
    Touch(20, 500, true, false, true);
    Touch(101, 500, false, false, true);
    EXPECT_EQ(main->stateMenu, 100);
    EXPECT_EQ(main->swipeState, kSwipeNone);
}

TEST_F(GestureStepTest, TheClosingSwipeComparesThePanelEdgeInTheTouchFrame)
{
    // 1080 × 1920 with a panel of 11 units: its right edge is 11u from the left screen edge,
    // so a touch at 600 px is on the panel (half the screen to the left would be 173 px).
    main->state = 95;
    main->MenuOpen(100, true); // a panel on the stack for the swipe to close
    main->screenSize = {1080, 1920};
    // The unit must be set before MenuAreas runs, because the panel's areas are computed from it.
    main->baseUnit = presentation::BaseUnit(1080, 1920, 3);
    presentation::MenuAreas(1080, 1920, main->baseUnit, 1, main->screenAreasMenu);
    EXPECT_NEAR(main->MenuPanelEdge(), 11 * main->baseUnit, 1e-3f);
    Touch(600, 900, true, false, true);
    // The touch on the panel has started a closing swipe but has not moved yet, so the menu is
    // still open.
    EXPECT_EQ(main->swipeState, kSwipeMenu);
    // 2.1 units instead of exactly 2 keeps rounding in the subtraction from leaving the travel
    // short of the bound.
    Touch(600 - 2.1f * main->baseUnit, 900, false, false, true);
    EXPECT_EQ(main->stateMenu, 0);
}

} // namespace
} // namespace mirvella::controller
