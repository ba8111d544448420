// Pointer routing: clicks, drags past the threshold, blocking layers, scroll views under the
// finger and the wheel, and keyboard focus moving with touches.

#include <gtest/gtest.h>

#include "UiFixtures.h"
#include "platform/ui/EventSystem.h"

namespace mirvella::ui {
namespace {

using testing::HangButton;
using testing::MakeInputField;
using testing::MakeScrollView;
using testing::PlaceAt;
using testing::StretchIn;

// Feeds pointer, wheel and key events straight into a scene's event system and checks which node
// takes them and what they cause. The base fixture places one button that counts its clicks; the
// derived fixtures add a scroll view or an input field to the same scene. PointerDown gives the
// node that took the press, and PointerUp tells whether the release made a click. Screen
// coordinates grow upward from the bottom, while items in a scroll view hang down from its top.
class EventSystemTest : public ::testing::Test {
protected:
    EventSystemTest()
        : scene(400, 400)
        , events(scene.Events())
    {
        // Set here so that the distances in the tests fall clearly on one side of it, whatever the
        // default is.
        events.dragThreshold = 10.0f;
        // Covers x 100..200 and y 100..150, so the {150, 125} used throughout is its centre.
        button = &PlaceAt(scene.Root(), "Button", {100, 100, 100, 50});
        button->AddButton().AddListener([this] { ++clicks; });
    }
    Scene scene;
    // Refers to the system inside scene, so it has to be declared after it.
    EventSystem& events;
    Node* button = nullptr;
    int clicks = 0;
};

TEST_F(EventSystemTest, UpOutsideTheButtonDoesNotClick)
{
    events.PointerDown({150, 125});
    EXPECT_FALSE(events.PointerUp({300, 300}));
    EXPECT_EQ(clicks, 0);
}

TEST_F(EventSystemTest, DownOutsideAndUpOnTheButtonDoesNotClick)
{
    events.PointerDown({10, 10});
    EXPECT_FALSE(events.PointerUp({150, 125}));
    EXPECT_EQ(clicks, 0);
}

TEST_F(EventSystemTest, MovingPastTheThresholdCancelsTheClick)
{
    events.PointerDown({110, 110});
    EXPECT_TRUE(button->GetButton()->IsPressed());
    events.PointerMove({125, 110}); // 15 px: a drag, though it ends on the button
    EXPECT_FALSE(button->GetButton()->IsPressed());
    EXPECT_FALSE(events.PointerUp({125, 110}));
    EXPECT_EQ(clicks, 0);
}

TEST_F(EventSystemTest, DisabledButtonTakesTheTouchButDoesNotClick)
{
    button->GetButton()->interactable = false;
    // The disabled button is still reported as the target, so the press is used up and does not
    // fall through to something beneath.
    EXPECT_EQ(events.PointerDown({150, 125}), button);
    EXPECT_FALSE(events.PointerUp({150, 125}));
    EXPECT_EQ(clicks, 0);
}

TEST_F(EventSystemTest, DownAndUpOnTheButtonWithinTheThresholdClicks)
{
    EXPECT_EQ(events.PointerDown({150, 125}), button);
    events.PointerMove({156, 131}); // 8.5 px of jitter
    // The distance is measured in a straight line: 6 px on both axes gives about 8.49, under the
    // threshold of 10.
    EXPECT_TRUE(events.PointerUp({156, 131}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, TheTopmostOverlappingButtonTakesTheTouch)
{
    Node& over = PlaceAt(scene.Root(), "Over", {150, 100, 100, 50});
    int overClicks = 0;
    over.AddButton().AddListener([&overClicks] { ++overClicks; });
    // x 175 lies in both buttons, 100..200 and 150..250, so only the sibling order decides.
    events.PointerDown({175, 125});
    events.PointerUp({175, 125});
    EXPECT_EQ(overClicks, 1);
    EXPECT_EQ(clicks, 0);
    over.SetAsFirstSibling(); // now drawn below the first button
    events.PointerDown({175, 125});
    events.PointerUp({175, 125});
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, AFullScreenBlockingLayerSwallowsTouchesWhileShown)
{
    Node& block = StretchIn(scene.Root(), "BlockingLayer");
    block.SetBlocksTouches(true);
    // The layer has no button, yet it is the target; that is why the release below reports no
    // click.
    EXPECT_EQ(events.PointerDown({150, 125}), &block);
    EXPECT_FALSE(events.PointerUp({150, 125}));
    EXPECT_EQ(clicks, 0);
    block.SetShown(false);
    events.PointerDown({150, 125});
    EXPECT_TRUE(events.PointerUp({150, 125}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, HiddenAndRemovedButtonsTakeNoTouches)
{
    button->SetShown(false);
    EXPECT_EQ(events.HitTest({150, 125}), nullptr);
    button->SetShown(true);
    button->Destroy();
    // No EndFrame has run yet: a destroyed node stops taking touches at once.
    EXPECT_EQ(events.HitTest({150, 125}), nullptr);
}

TEST_F(EventSystemTest, ARotatedButtonIsHitInsideItsTurnedRectangle)
{
    Node& bar = PlaceAt(scene.Root(), "Bar", {300, 100, 80, 10});
    bar.AddButton();
    bar.SetPivot({0, 0});
    bar.SetRotation(90); // now covers x 290..300, y 100..180
    // This point lies outside the unturned bar, x 300..380 and y 100..110, while the next one lies
    // inside it. Testing against the unrotated rectangle would fail both checks.
    EXPECT_EQ(events.HitTest({295, 170}), &bar);
    EXPECT_EQ(events.HitTest({350, 105}), nullptr);
}

TEST_F(EventSystemTest, AButtonHiddenMidPressDoesNotClick)
{
    events.PointerDown({150, 125});
    button->SetShown(false);
    // A frame passes while the button is hidden. Showing it again before the release must not
    // bring the old press back.
    scene.Update(0.016f);
    button->SetShown(true);
    EXPECT_FALSE(events.PointerUp({150, 125}));
    EXPECT_EQ(clicks, 0);
}

TEST_F(EventSystemTest, AListenerMayRemoveItsOwnButton)
{
    // Drops the fixture's counting listener, so the single click expected at the end comes from
    // the listener added here.
    button->GetButton()->RemoveAllListeners();
    button->GetButton()->AddListener([this] {
        button->Destroy();
        // Runs after the button was destroyed, so removal must leave the listener that is being
        // called intact.
        ++clicks;
    });
    events.PointerDown({150, 125});
    EXPECT_TRUE(events.PointerUp({150, 125}));
    scene.EndFrame();
    EXPECT_EQ(scene.Find("Canvas/Button"), nullptr);
    events.PointerDown({150, 125});
    EXPECT_FALSE(events.PointerUp({150, 125}));
    EXPECT_EQ(clicks, 1);
}

// The view fills the lower 300 px of the 400 px scene and its content is 1000 px high, so
// scrolling runs from 0 to 700. The strip at y 300..400 stays free for events outside the view.
// The base button is still there, but lies beneath the view because it was added first.
class EventSystemScrollTest : public EventSystemTest {
protected:
    EventSystemScrollTest()
    {
        view = &MakeScrollView(scene.Root(), {0, 0, 400, 300}, 1000);
        content = scene.Find("Canvas/List/Viewport/Content");
        // Hung 10 px below the view's top at 300, so its upper edge is at 290 and its lower edge
        // at 210.
        item = &HangButton(*content, "Item_0", 10, 10, 200, 80); // y 210..290 on screen
        item->GetButton()->AddListener([this] { ++itemClicks; });
        below = &HangButton(*content, "Item_9", 10, 400, 200, 80); // y −180..−100: clipped
    }
    float ScrollY() const { return view->GetScrollView()->ScrollY(); }
    Node* view = nullptr;
    Node* content = nullptr;
    Node* item = nullptr;
    Node* below = nullptr;
    int itemClicks = 0;
};

TEST_F(EventSystemScrollTest, ButtonsOutsideTheViewportAreNotHit)
{
    EXPECT_EQ(events.HitTest({50, -150}), nullptr); // inside the button, below the viewport
    // The offset counts down from the view's top: 300 - 250 = 50 for the upper edge, less the
    // height of 80 for the lower one.
    below->SetAnchoredPosition({10, -250});         // y −30..50: partly inside the viewport
    EXPECT_EQ(events.HitTest({50, 20}), below);
    // Still inside the button, but in the part the viewport cuts off.
    EXPECT_EQ(events.HitTest({50, -10}), nullptr);
}

TEST_F(EventSystemScrollTest, TappingAButtonInsideAScrollViewClicksIt)
{
    events.PointerDown({50, 250});
    EXPECT_TRUE(events.PointerUp({50, 250}));
    EXPECT_EQ(itemClicks, 1);
    EXPECT_FLOAT_EQ(ScrollY(), 0);
}

TEST_F(EventSystemScrollTest, ADragThatStartsOnAButtonScrollsTheViewAndDoesNotClick)
{
    events.PointerDown({50, 220});
    events.PointerMove({50, 225}); // within the threshold: nothing moves yet
    EXPECT_FLOAT_EQ(ScrollY(), 0);
    events.PointerMove({50, 260}); // 40 px up: the content follows the finger
    // The full 40 px since the press count, including the 5 px moved before the threshold was
    // passed.
    EXPECT_FLOAT_EQ(ScrollY(), 40);
    EXPECT_TRUE(events.IsDragging());
    events.PointerMove({50, 230});
    // Measured from the press again: 230 - 220 = 10. Coming back near the start does not end the
    // drag or restore the click.
    EXPECT_FLOAT_EQ(ScrollY(), 10);
    EXPECT_FALSE(events.PointerUp({50, 230}));
    EXPECT_EQ(itemClicks, 0);
}

TEST_F(EventSystemScrollTest, DraggingIsClampedAtBothEnds)
{
    events.PointerDown({300, 150});
    events.PointerMove({300, 100}); // pulling down at the top
    // The move of -50 would give a negative offset, which is held at 0.
    EXPECT_FLOAT_EQ(ScrollY(), 0);
    events.PointerMove({300, 2000});
    // The finger is 1850 px above the press, but the end is 1000 of content less 300 of view,
    // which is 700.
    EXPECT_FLOAT_EQ(ScrollY(), 700);
    events.PointerUp({300, 2000});
}

TEST_F(EventSystemScrollTest, ABlockingLayerAboveTheViewStopsTheDrag)
{
    // Added last, so it lies on top of the view. The 100 px move that follows would otherwise be
    // far enough to scroll.
    StretchIn(scene.Root(), "BlockingLayer").SetBlocksTouches(true);
    events.PointerDown({300, 150});
    events.PointerMove({300, 250});
    events.PointerUp({300, 250});
    EXPECT_FLOAT_EQ(ScrollY(), 0);
}

TEST_F(EventSystemScrollTest, TheWheelScrollsTheViewUnderThePointerOnly)
{
    events.Wheel({300, 350}, -2); // above the view
    EXPECT_FLOAT_EQ(ScrollY(), 0);
    events.Wheel({300, 150}, -2); // two notches toward the bottom
    EXPECT_FLOAT_EQ(ScrollY(), 2 * view->GetScrollView()->wheelStep);
    // The button under the pointer does not stop the wheel from reaching the view around it. Five
    // notches up after two down would end three steps above the top, so the offset is held at 0.
    events.Wheel({50, 250}, 5); // over a button in the view, back past the top
    EXPECT_FLOAT_EQ(ScrollY(), 0);
}

class EventSystemFocusTest : public EventSystemTest {
protected:
    EventSystemFocusTest()
    {
        // Covers x 100..300 and y 300..340, clear of the button, so a touch reaches one or the
        // other.
        field = &MakeInputField(scene.Root(), {100, 300, 200, 40});
        field->GetInputField()->onEndEdit = [this](const std::string& v) { ended.push_back(v); };
    }
    Node* field = nullptr;
    std::vector<std::string> ended;
};

TEST_F(EventSystemFocusTest, TextGoesNowhereWithoutFocus)
{
    EXPECT_FALSE(events.HasFocus());
    EXPECT_FALSE(events.TextInput("abc"));
    EXPECT_FALSE(events.KeyDown({Key::Backspace}));
    EXPECT_EQ(field->GetInputField()->Value(), "");
}

TEST_F(EventSystemFocusTest, TouchingTheFieldFocusesItAndTouchingElsewhereRemovesFocus)
{
    events.PointerDown({150, 320});
    events.PointerUp({150, 320});
    EXPECT_EQ(events.Focused(), field);
    EXPECT_TRUE(field->GetInputField()->IsFocused());
    EXPECT_TRUE(events.TextInput("Ann"));
    EXPECT_EQ(field->GetInputField()->Value(), "Ann");
    events.PointerDown({10, 10}); // empty space
    EXPECT_FALSE(events.HasFocus());
    EXPECT_FALSE(field->GetInputField()->IsFocused());
    // Losing focus to a touch on empty space ends the edit just as Enter does, and the callback
    // gets the final text once.
    EXPECT_EQ(ended, (std::vector<std::string>{"Ann"}));
}

TEST_F(EventSystemFocusTest, TouchingAButtonRemovesFocusAndStillClicks)
{
    events.SetFocus(field);
    events.PointerDown({150, 125});
    // Focus goes on the press, before it is known whether a click will follow.
    EXPECT_FALSE(events.HasFocus());
    EXPECT_TRUE(events.PointerUp({150, 125}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemFocusTest, EnterEndsTheEditing)
{
    events.SetFocus(field);
    events.TextInput("Bo");
    EXPECT_TRUE(events.KeyDown({Key::Enter}));
    EXPECT_FALSE(events.HasFocus());
    EXPECT_EQ(ended, (std::vector<std::string>{"Bo"}));
}

TEST_F(EventSystemFocusTest, AHiddenFieldLosesFocus)
{
    events.SetFocus(field);
    field->SetShown(false);
    // Focus is checked after a frame has run; the test does not ask that SetShown itself clears
    // it.
    scene.Update(0.016f);
    EXPECT_FALSE(events.HasFocus());
    EXPECT_FALSE(events.TextInput("x"));
}

TEST_F(EventSystemFocusTest, TouchPutsTheCaretNearTheTouchedCharacter)
{
    events.SetFocus(field);
    events.TextInput("abcdef");
    // Just inside the left edge at 100, so the touch still lands on the field but falls before the
    // first character.
    events.PointerDown({100.5f, 320}); // the field's left edge
    EXPECT_EQ(field->GetInputField()->Caret(), 0);
    events.PointerDown({299, 320}); // past the end of the text
    // x 299 is just inside the right edge at 300. A touch beyond the text puts the caret at its
    // end, 6, not further.
    EXPECT_EQ(field->GetInputField()->Caret(), 6);
}

TEST_F(EventSystemFocusTest, PasteAndCopyGoThroughTheClipboardHook)
{
    MemoryClipboard clipboard;
    events.SetClipboard(&clipboard);
    clipboard.SetText("Zoë");
    events.SetFocus(field);
    EXPECT_TRUE(events.KeyDown({Key::Paste}));
    EXPECT_EQ(field->GetInputField()->Value(), "Zoë");
    events.KeyDown({Key::SelectAll});
    events.KeyDown({Key::Cut});
    // Cut has to copy the selection before removing it. The clipboard held the same text already,
    // so the emptied field below is what shows that the cut took place.
    EXPECT_EQ(clipboard.GetText(), "Zoë");
    EXPECT_EQ(field->GetInputField()->Value(), "");
}

} // namespace
} // namespace mirvella::ui
