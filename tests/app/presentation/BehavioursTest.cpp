// The animation behaviours on real nodes of the app's scene, advanced frame by frame on the
// controller's clock (steps of a quarter second, exact in floating point).
#include <gtest/gtest.h>

#include <string>

#include "app/controller/Main.h"
#include "app/presentation/GameButton.h"
#include "app/presentation/GameProgress.h"
#include "app/presentation/ListMotion.h"
#include "app/presentation/Scene.h"
#include "app/presentation/TimedActions.h"
#include "platform/ui/Image.h"
#include "platform/ui/Node.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "tests/support/SceneDevice.h"

namespace mirvella::presentation {
namespace {

// Quarters add up without rounding error, which is why several tests below may compare floats with
// EXPECT_EQ.
constexpr float kStep = 0.25f;

// Opens a fresh scene for each test and leaves it on a list screen, with parent as the node the
// tests hang their own nodes on. The setting gameAnimation, the clock gameTime and the high-rate
// deadline boostTime all live in Main, so tests set or read them there.
class BehavioursTest : public ::testing::Test, public testing::SceneDevice {
protected:
    void SetUp() override
    {
        std::string error;
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs on a
        // scene that did not open.
        ASSERT_TRUE(Open(false, error)) << error;
        // State 95 belongs to the section list, so the list root is the one shown. That matters
        // because an animation stops on a hidden node.
        main->state = 95;
        main->ScreenInit();
        main->InterfaceSwitch();
        parent = main->interfaceListObj;
    }
    Main& M() { return *main; }
    ui::Node& Moving()
    {
        ui::Node& n = parent->AddChild("Moving");
        // The rest position (10, 20) is set before the behaviour is added; the slides below are
        // measured from it.
        n.SetLocalPosition({10, 20, 0});
        return n.AddBehaviour<ActionMove>().GetNode();
    }
    ui::Node* parent = nullptr;
};

TEST_F(BehavioursTest, EntranceWithAnimationsOffEndsAtRestInTheSameCall)
{
    M().gameAnimation = 0;
    ui::Node& n = Moving();
    int done = 0;
    // The arguments are direction, entrance or not, delay, length, distance and end callback. With
    // animations off the callback runs before Action returns, so callers must be ready for it at
    // that point.
    n.GetBehaviour<ActionMove>()->Action({0, 1, 0}, true, 0, 0.5f, 100, [&done] { ++done; });
    EXPECT_EQ(n.LocalPosition(), (ui::Vec3{10, 20, 0}));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(n.GetBehaviour<ActionMove>()->state, 0);
}

TEST_F(BehavioursTest, AlwaysAnimateIgnoresTheSetting)
{
    M().gameAnimation = 0;
    ui::Node& n = Moving();
    ActionMove& move = *n.GetBehaviour<ActionMove>();
    move.alwaysAnimate = true;
    move.Action({1, 0, 0}, false, 0, 1, 40, nullptr);
    // State 1 means a move is requested or running; with the setting obeyed it would already be
    // back at 0.
    EXPECT_EQ(move.state, 1);
}

TEST_F(BehavioursTest, EntranceStartsAwayAndDeceleratesToRest)
{
    ui::Node& n = Moving();
    int done = 0;
    n.GetBehaviour<ActionMove>()->Action({0, 1, 0}, true, 0, 1, 100, [&done] { ++done; });
    // Rest plus direction times distance: 20 + 1 × 100 = 120, set by Action itself so that the
    // node is not drawn at rest for a frame first.
    EXPECT_EQ(n.LocalPosition().y, 120.0f); // jumped out at once
    Frame(0);                               // delay 0: this frame shows the start position
    EXPECT_EQ(n.LocalPosition().y, 120.0f);
    // The high frame rate is asked for until the move's end, one second from the frame that starts
    // it.
    EXPECT_EQ(M().boostTime, M().gameTime + 1);
    Frame(0.5f);
    EXPECT_NEAR(n.LocalPosition().y, 20 + 25, 1e-3f); // a quarter of the way left
    Frame(0.5f);
    // The end value is exact, not merely near, so rounding leaves no offset after a slide.
    EXPECT_EQ(n.LocalPosition().y, 20.0f);
    EXPECT_EQ(done, 1);
    // A further frame must not run the callback again.
    Frame(kStep);
    EXPECT_EQ(done, 1);
}

TEST_F(BehavioursTest, DelayCountsFromTheFirstFrameThatSeesTheRequest)
{
    ui::Node& n = Moving();
    // The request is made at 3 and first seen at 5, so the move starts at 5 + 0.5 = 5.5 and ends
    // at 6.5. Counted from the request, the delay would be over before the first frame and the
    // node would skip part of its way.
    M().gameTime = 3;
    n.GetBehaviour<ActionMove>()->Action({1, 0, 0}, false, 0.5f, 1, 40, nullptr);
    M().gameTime = 5; // time passing before the first frame does not count
    Frame(0);
    EXPECT_EQ(n.LocalPosition().x, 10.0f);
    Frame(kStep);
    EXPECT_EQ(n.LocalPosition().x, 10.0f);
    EXPECT_EQ(M().boostTime, 0.0f); // nothing moves yet
    Frame(kStep);                   // 0.5 s after: the move starts from rest
    EXPECT_EQ(n.LocalPosition().x, 10.0f);
    EXPECT_EQ(M().boostTime, 6.5f);
    Frame(0.5f);
    EXPECT_NEAR(n.LocalPosition().x, 10 + 10, 1e-3f); // accelerating: a quarter at half time
    Frame(0.5f);
    EXPECT_EQ(n.LocalPosition().x, 50.0f);
}

TEST_F(BehavioursTest, HidingTheNodeStopsTheSlideAndDropsItsCallback)
{
    ui::Node& n = Moving();
    int done = 0;
    n.GetBehaviour<ActionMove>()->Action({1, 0, 0}, false, 0, 1, 40, [&done] { ++done; });
    Frame(0);
    Frame(0.5f);
    // Half the time gives a quarter of the way, x = 10 + 0.25 × 40 = 20. The two seconds that
    // follow would carry a slide that resumed to 50, so an unchanged position shows that hiding
    // ended it for good.
    const ui::Vec3 where = n.LocalPosition();
    n.SetShown(false);
    Frame(1);
    n.SetShown(true);
    Frame(1);
    EXPECT_EQ(n.LocalPosition(), where);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(n.GetBehaviour<ActionMove>()->state, 0);
}

TEST_F(BehavioursTest, ColourFadesLinearly)
{
    ui::Node& n = parent->AddChild("Cover");
    n.AddImage().color = {0, 0, 0, 1};
    ActionColor& fade = n.AddBehaviour<ActionColor>();
    int done = 0;
    fade.Action({0, 0, 0, 0}, false, 0, 1, [&done] { ++done; });
    Frame(0);
    Frame(kStep);
    // A quarter of the time takes a quarter of the alpha, 1 - 0.25 = 0.75. The accelerating curve
    // of an outgoing move would give 0.9375 here.
    EXPECT_NEAR(n.GetImage()->color.a, 0.75f, 1e-6f);
    Frame(0.75f);
    EXPECT_EQ(n.GetImage()->color, (ui::Color{0, 0, 0, 0}));
    EXPECT_EQ(done, 1);
}

TEST_F(BehavioursTest, ReverseFadeWithAnimationsOffEndsOnTheColourItHad)
{
    M().gameAnimation = 0;
    ui::Node& n = parent->AddChild("Cover");
    n.AddImage().color = {0.2f, 0.4f, 0.6f, 1};
    n.AddBehaviour<ActionColor>().Action({1, 1, 1, 1}, true, 0, 1, nullptr);
    // In reverse the given colour is where the fade starts, so skipping the animation has to leave
    // the node's own colour, not the one passed in.
    EXPECT_EQ(n.GetImage()->color, (ui::Color{0.2f, 0.4f, 0.6f, 1}));
}

TEST_F(BehavioursTest, ReverseFadeShowsTheTargetFirst)
{
    ui::Node& n = parent->AddChild("Cover");
    n.AddImage().color = {0, 0, 0, 0};
    n.AddBehaviour<ActionColor>().Action({1, 1, 1, 1}, true, 0, 1, nullptr);
    // Action sets the given colour at once and remembers the old one, here transparent, to fade
    // back to.
    EXPECT_EQ(n.GetImage()->color, (ui::Color{1, 1, 1, 1}));
    Frame(0);
    Frame(1);
    EXPECT_EQ(n.GetImage()->color, (ui::Color{0, 0, 0, 0}));
}

TEST_F(BehavioursTest, CountKeepsTheUnitAndSignsPositives)
{
    ui::Node& n = parent->AddChild("Total");
    n.AddText().text = "40%";
    ActionCount& count = n.AddBehaviour<ActionCount>();
    int updates = 0;
    int done = 0;
    // The end callback comes before the per-change callback in the argument list; the two have the
    // same shape and are easy to swap.
    count.Action(
        80, 0, 1, true, [&done] { ++done; }, [&updates] { ++updates; });
    Frame(0);
    EXPECT_EQ(n.GetText()->text, "+40%");
    Frame(0.5f);
    EXPECT_EQ(n.GetText()->text, "+70%"); // 80 − 0.5 × 80 × 0.25
    Frame(0.5f);
    EXPECT_EQ(n.GetText()->text, "+80%");
    EXPECT_EQ(done, 1);
    EXPECT_EQ(updates, 3); // "+40%", "+70%", "+80%": once per change
}

TEST_F(BehavioursTest, CountToTheShownValueDoesNothing)
{
    ui::Node& n = parent->AddChild("Total");
    n.AddText().text = "75%";
    ActionCount& count = n.AddBehaviour<ActionCount>();
    int calls = 0;
    // Both callbacks share one counter, so zero proves that neither ran. Code that waits for the
    // end callback must allow for this case. The plus sign is not added either, although it was
    // asked for.
    count.Action(
        75, 0, 1, true, [&calls] { ++calls; }, [&calls] { ++calls; });
    Frame(0);
    Frame(1);
    EXPECT_EQ(count.state, 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(n.GetText()->text, "75%");
}

TEST_F(BehavioursTest, CountWithAnimationsOffShowsTheFinalValueAtOnce)
{
    M().gameAnimation = 0;
    ui::Node& n = parent->AddChild("Total");
    n.AddText().text = "3 words";
    int done = 0;
    // The text after the number is kept, the end callback runs inside the call, and a null update
    // callback is accepted.
    n.AddBehaviour<ActionCount>().Action(
        7, 0, 1, false, [&done] { ++done; }, nullptr);
    EXPECT_EQ(n.GetText()->text, "7 words");
    EXPECT_EQ(done, 1);
}

class GameButtonTest : public BehavioursTest {
protected:
    // Makes an answer button under the play screen's button node. State 135 is a play state, so
    // the switch brings up the root the button lives under, and the frame of zero length starts
    // its behaviours without moving the clock.
    GameButton& MakeButton()
    {
        ui::Node& n = Instantiate(Template::PlayButton, *M().gameButtonsObj);
        n.SetName("Button_answer_0");
        M().state = 135;
        M().InterfaceSwitch();
        Frame(0); // starts the behaviours
        return *n.GetBehaviour<GameButton>();
    }
    // Frames of a quarter second until the flash is over; returns the seconds it took.
    float FlashSeconds(GameButton& b)
    {
        float waited = 0;
        // The limit of 5 seconds ends the loop if a flash never finishes; the comparison in the
        // test then fails instead of hanging.
        while (b.state == 1 && waited < 5) {
            Frame(kStep);
            waited += kStep;
        }
        return waited;
    }
};

struct FlashLengthCase {
    const char* name;
    int action;
    int animation;
    float seconds; // the first quarter-second frame strictly past the flash's end
};

// The end is strict: a flash of 1.5 s is still on at exactly 1.5 and goes off at the next quarter,
// 1.75; one of 0.5 s goes off at 0.75. The animation setting lengthens action 1 but not action 11.
const FlashLengthCase kFlashLengthCases[] = {
    {"RightWithAnimationsLastsOneAndAHalf", 1, 1, 1.75f},
    {"RightWithoutAnimationsLastsAHalf", 1, 0, 0.75f},
    {"WrongLastsAHalfEitherWay", 11, 1, 0.75f},
    {"WrongWithoutAnimationsLastsAHalf", 11, 0, 0.75f},
    {"WrongInACheckLastsLikeARightOne", 12, 1, 1.75f},
    {"RightPieceLastsAHalf", 2, 1, 0.75f},
};

// WithParamInterface adds the table row to a fixture that already derives from Test, so MakeButton
// and FlashSeconds stay available.
class FlashLengthTest : public GameButtonTest,
                        public ::testing::WithParamInterface<FlashLengthCase> { };

TEST_P(FlashLengthTest, FlashEndsStrictlyAfterItsLength)
{
    const FlashLengthCase& c = GetParam();
    M().gameAnimation = c.animation;
    GameButton& b = MakeButton();
    int ended = 0;
    ASSERT_TRUE(b.Action(c.action, [&ended] { ++ended; }));
    EXPECT_EQ(b.state, 1);
    // Comparing exactly is sound here, as both sides are sums of quarters.
    EXPECT_EQ(FlashSeconds(b), c.seconds);
    EXPECT_EQ(ended, 1);
    // With a callback the button stays in state 2 after its flash and what happens next is left to
    // the caller; state 0 would mean that it is back to normal.
    EXPECT_EQ(b.state, 2);
}

INSTANTIATE_TEST_SUITE_P(Behaviours, FlashLengthTest, ::testing::ValuesIn(kFlashLengthCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameButtonTest, FlashShowsTheAnswerColours)
{
    GameButton& b = MakeButton();
    const buttonStyle s = M().ButtonStyleAt(M().Skin().gameButtonAnswerStyle);
    b.Action(1, nullptr);
    EXPECT_EQ(b.img->color, s.bgColorOk);
    EXPECT_EQ(b.txt->color, s.fontColorOk);
    // Action 0 has to come between the two flashes, since a new action is refused while one is
    // running.
    b.Action(0, nullptr);
    b.Action(11, nullptr);
    EXPECT_EQ(b.img->color, s.bgColorFail);
    EXPECT_EQ(b.txt->color, s.fontColorFail);
    b.Action(0, nullptr);
    EXPECT_EQ(b.img->color, s.bgColor);
    EXPECT_EQ(b.txt->color, s.fontColor);
}

TEST_F(GameButtonTest, SecondActionIsRefusedButNormalCancels)
{
    GameButton& b = MakeButton();
    int ended = 0;
    ASSERT_TRUE(b.Action(1, [&ended] { ++ended; }));
    EXPECT_FALSE(b.Action(11, nullptr));
    // The refused call leaves the running action as it was.
    EXPECT_EQ(b.act, 1);
    EXPECT_TRUE(b.Action(0, nullptr));
    EXPECT_EQ(b.state, 0);
    // Three seconds is well past the 1.5 s flash, so a callback that was still pending would have
    // run.
    Frame(3);
    EXPECT_EQ(ended, 0); // the pending end was cancelled
}

TEST_F(GameButtonTest, WrongPieceReturnsToNormalAndStays)
{
    GameButton& b = MakeButton();
    ui::Node& node = b.GetNode();
    // No callback is given, as in the next test, but action 13 puts the button back where action
    // 11 removes it. The lookup by name below proves that it was neither renamed nor destroyed.
    b.Action(13, nullptr);
    FlashSeconds(b);
    EXPECT_EQ(b.state, 0);
    EXPECT_EQ(b.img->color, M().ButtonStyleAt(M().Skin().gameButtonAnswerStyle).bgColor);
    EXPECT_EQ(M().gameButtonsObj->Find("Button_answer_0"), &node);
}

TEST_F(GameButtonTest, WithoutCallbackTheButtonGoesAtTheEnd)
{
    GameButton& b = MakeButton();
    ui::Node& node = b.GetNode();
    b.Action(11, nullptr);
    // These two frames reach 0.5 s, the flash's exact length, so the button is still there.
    Frame(kStep);
    Frame(kStep);
    // The frame past the flash's end, without its end-of-frame sweep, to look at the node.
    M().gameTime += kStep;
    scene.Update(kStep);
    // The new name keeps lookups of the old one from finding a button that is on its way out
    // during the rest of the frame.
    EXPECT_EQ(node.Name(), "Button_for_remove");
    EXPECT_TRUE(node.IsDestroyed());
    // The sweep takes the destroyed node out of its parent; from here on the node reference must
    // not be used.
    scene.EndFrame();
    EXPECT_EQ(M().gameButtonsObj->ChildCount(), 0);
    EXPECT_TRUE(M().gameButtonsObj->Children().empty());
}

TEST_F(BehavioursTest, BarMovesTakeHalfASecondWhateverTheirLength)
{
    // One target is 0.5 away and the other 0.1, yet both take half a second. The node is a cover
    // that shrinks as the value grows: its scale is 1 minus the value, so at half time it is 0.8 -
    // 0.25 = 0.55 for 0.7 and 0.8 - 0.05 = 0.75 for 0.3.
    for (float target : {0.7f, 0.3f}) {
        ui::Node& n = parent->AddChild("Cover");
        GameProgress& bar = n.AddBehaviour<GameProgress>();
        bar.SetVal(0.2f);
        EXPECT_NEAR(n.LocalScale().x, 0.8f, 1e-6f);
        // Cleared so that the next check sees what this MoveVal wrote, not the first round's
        // value.
        M().boostTime = 0;
        bar.MoveVal(target);
        EXPECT_EQ(M().boostTime, M().gameTime + 0.5f);
        // No frame of zero length is needed first: the bar counts from the MoveVal call, unlike a
        // slide, which counts from the first frame that sees it.
        Frame(kStep);
        EXPECT_EQ(bar.state, 1) << target;
        EXPECT_NEAR(n.LocalScale().x, 0.8f - (target - 0.2f) / 2, 1e-5f) << target; // half way
        Frame(kStep);
        EXPECT_EQ(bar.state, 0) << target;
        EXPECT_NEAR(n.LocalScale().x, 1 - target, 1e-6f);
        n.Destroy();
    }
}

TEST_F(BehavioursTest, BarWithAnimationsOffJumps)
{
    M().gameAnimation = 0;
    ui::Node& n = parent->AddChild("Cover");
    GameProgress& bar = n.AddBehaviour<GameProgress>();
    bar.MoveVal(0.25f);
    EXPECT_EQ(bar.state, 0);
    EXPECT_EQ(n.LocalScale().x, 0.75f);
    // A jump needs no further frames, so the high rate is not requested.
    EXPECT_EQ(M().boostTime, 0.0f);
}

TEST_F(BehavioursTest, SpinnerTurnsClockwiseByTheClock)
{
    ui::Node& n = parent->AddChild("Icon");
    n.AddBehaviour<ActionRotate>();
    // A clock that is not at zero shows that the angle comes from time passed since the first
    // frame and not from the clock's value.
    M().gameTime = 10;
    Frame(0); // the first frame only notes the time
    EXPECT_EQ(n.Rotation(), 0.0f);
    Frame(0.5f);
    // Half a second turns 90 degrees, so a full turn takes two seconds; negative angles are
    // clockwise. Two seconds more make -450, which is kept as -90.
    EXPECT_EQ(n.Rotation(), -90.0f);
    Frame(2.0f); // a whole turn more stays within one turn
    EXPECT_EQ(n.Rotation(), -90.0f);
}

TEST_F(BehavioursTest, ScrollingHoldsTheHighRateForThreeSeconds)
{
    ui::Node& area = *parent->Find("ButtonsArea");
    // The content is made ten times as high as the area, so there is room to scroll by 200.
    area.SetSize({540, 100});
    M().listButtonsObj->SetSize({540, 1000});
    Frame(0);
    EXPECT_EQ(M().boostTime, 0.0f);
    area.GetScrollView()->SetScrollY(200);
    Frame(kStep);
    EXPECT_EQ(M().boostTime, M().gameTime + 3);
    // The clock moves on in the next frame but the content does not, so the deadline must stay
    // where it is. Renewing it on each frame would hold the high rate for good.
    const float held = M().boostTime;
    Frame(kStep);
    EXPECT_EQ(M().boostTime, held); // not moved since
}

TEST_F(BehavioursTest, ScrollOfAThousandthOfAPixelOrLessIsNoMovement)
{
    ui::Node& area = *parent->Find("ButtonsArea");
    area.SetSize({540, 100});
    M().listButtonsObj->SetSize({540, 1000});
    ui::ScrollView& view = *area.GetScrollView();
    view.SetScrollY(100);
    Frame(0); // remembers where the content is
    const ui::Vec3 at = M().listButtonsObj->LocalPosition();
    M().listButtonsObj->SetLocalPosition({at.x, at.y + 0.00098f, 0}); // just within the threshold
    Frame(kStep);
    EXPECT_EQ(M().boostTime, 0.0f);
    // Measured from the same starting point as the step before. The remembered position must not
    // follow the tiny shift: if it did, this move would count as just 0.00012 and pass unnoticed,
    // as would slow scrolling in small steps.
    M().listButtonsObj->SetLocalPosition({at.x, at.y + 0.0011f, 0}); // just past it
    Frame(kStep);
    EXPECT_EQ(M().boostTime, M().gameTime + 3);
}

TEST_F(BehavioursTest, ScrollHandleHidesWhileItsPanelSlides)
{
    ui::Node& panel = parent->AddChild("Area");
    ActionMove& slide = panel.AddBehaviour<ActionMove>();
    ui::Node& bar = panel.AddChild("Scrollbar");
    ui::Node& handle = bar.AddChild("Handle");
    // The behaviour sits on the bar, hides the bar's Handle child and watches the slide of the
    // panel above it, so the test rebuilds that nesting.
    bar.AddBehaviour<ScrollbarHide>();
    Frame(0);
    EXPECT_TRUE(handle.IsShownSelf());
    slide.Action({-1, 0, 0}, true, 0, 1, 300, nullptr);
    Frame(kStep);
    EXPECT_FALSE(handle.IsShownSelf());
    Frame(1);
    Frame(kStep); // the slide ended in the frame before
    EXPECT_TRUE(handle.IsShownSelf());
}

} // namespace
} // namespace mirvella::presentation
