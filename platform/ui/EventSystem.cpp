/*
 * Turns pointer, wheel and key input into presses, drags, clicks, scrolling and focus by
 * hit-testing the node tree. A touch going down stores the node hit and the node of a scroll view
 * around it, and later moves and the release work on those two. Focus is held apart from the press
 * and outlives it; keys and text go there. These node pointers own nothing, so Validate must run
 * before nodes are freed.
 */
#include "platform/ui/EventSystem.h"

#include <cmath>

#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Node.h"
#include "platform/ui/Scene.h"
#include "platform/ui/ScrollView.h"

namespace mirvella::ui {

namespace {

// Topmost first: the last child is drawn last, so it is tested first.
Node* HitWalk(Node& n, Vec2 p)
{
    if (n.IsDestroyedSelf() || !n.IsShownSelf())
        return nullptr;
    const auto& children = n.Children();
    const bool inside = n.ContainsWorldPoint(p);
    // Only a clipping node that misses the point rules out its subtree; otherwise children are
    // tested even where they stick out of their parent.
    if (!(n.ClipsChildren() && !inside)) {
        for (size_t i = children.size(); i-- > 0;) {
            if (Node* hit = HitWalk(*children[i], p))
                return hit;
        }
    }
    return inside && n.TakesTouches() ? &n : nullptr;
}

// False for null, for a hidden node and for one whose root is not this scene's.
bool Usable(const Node* n, const Scene& scene)
{
    return n && n->IsShownInHierarchy() && &const_cast<Node*>(n)->Root() == &scene.Root();
}

} // namespace

Node* EventSystem::HitTest(Vec2 p) const
{
    return HitWalk(scene.Root(), p);
}

ScrollView* EventSystem::ScrollViewAt(Node* node, Vec2 p)
{
    for (Node* n = node; n; n = n->Parent()) {
        ScrollView* view = n->GetScrollView();
        if (!view)
            continue;
        const Node* viewport = view->Viewport();
        if (viewport && viewport->ContainsWorldPoint(p))
            return view;
    }
    return nullptr;
}

void EventSystem::ReleasePress()
{
    if (pressed)
        if (Button* b = pressed->GetButton())
            b->pressed = false;
    pressed = nullptr;
    dragView = nullptr;
    dragging = false;
}

Node* EventSystem::PointerDown(Vec2 p)
{
    // A second touch down without a release drops the earlier press, so its button does not stay
    // marked as pressed.
    ReleasePress();
    isDown = true;
    downPos = lastPos = p;
    Node* hit = HitTest(p);
    pressed = hit;
    if (hit) {
        if (Button* b = hit->GetButton())
            b->pressed = b->interactable;
        if (ScrollView* view = ScrollViewAt(hit, p))
            dragView = &view->GetNode();
    }
    if (hit && hit->GetInputField()) {
        SetFocus(hit);
        InputField* field = hit->GetInputField();
        field->SetCaret(field->IndexAtPoint(p));
    } else {
        ClearFocus();
    }
    return hit;
}

void EventSystem::PointerMove(Vec2 p)
{
    if (!isDown)
        return;
    if (!dragging) {
        const float dx = p.x - downPos.x;
        const float dy = p.y - downPos.y;
        // With a threshold of 10, a move by (6, 8) has length 10 and may still click, while (8,
        // 8), about 11.3, drags.
        if (std::sqrt(dx * dx + dy * dy) <= dragThreshold)
            return;
        // Past the threshold the touch is a drag: the pressed button will not click.
        dragging = true;
        if (pressed)
            if (Button* b = pressed->GetButton())
                b->pressed = false;
    }
    if (dragView && Usable(dragView, scene)) {
        if (ScrollView* view = dragView->GetScrollView())
            view->ScrollBy(p.y - lastPos.y); // the content follows the finger
    }
    // Not reached below the threshold, so the first drag step includes the distance held back:
    // down at y 100, 106 ignored, then 112 scrolls by 12.
    lastPos = p;
}

bool EventSystem::PointerUp(Vec2 p)
{
    if (!isDown)
        return false;
    // A release far from the last reported position must still count as a drag.
    PointerMove(p);
    isDown = false;
    // Copied first because ReleasePress clears both, and it runs before Click so that listeners
    // find no press in progress.
    Node* down = pressed;
    const bool wasDrag = dragging;
    ReleasePress();
    if (wasDrag || !Usable(down, scene) || HitTest(p) != down)
        return false;
    Button* b = down->GetButton();
    if (!b || !b->interactable)
        return false;
    b->Click();
    return true;
}

void EventSystem::Wheel(Vec2 p, float notches)
{
    if (ScrollView* view = ScrollViewAt(HitTest(p), p))
        view->ScrollBy(-notches * view->wheelStep);
}

bool EventSystem::KeyDown(const KeyEvent& key)
{
    if (!Usable(focused, scene))
        return false;
    InputField* field = focused->GetInputField();
    if (!field)
        return false;
    if (key.key == Key::Enter) {
        ClearFocus();
        return true;
    }
    return field->PressKey(key, clipboard);
}

bool EventSystem::TextInput(std::string_view utf8)
{
    if (!Usable(focused, scene))
        return false;
    InputField* field = focused->GetInputField();
    return field && field->TypeText(utf8);
}

void EventSystem::SetFocus(Node* node)
{
    if (node && !node->GetInputField())
        node = nullptr;
    if (node == focused)
        return;
    // The new focus is stored before either field is told, so code run by SetFocused already sees
    // it through Focused().
    Node* old = focused;
    focused = node;
    if (old)
        if (InputField* field = old->GetInputField())
            field->SetFocused(false);
    if (focused)
        focused->GetInputField()->SetFocused(true);
}

void EventSystem::Validate()
{
    // isDown stays set here; the coming PointerUp then finds no pressed node and clicks nothing.
    if (pressed && !Usable(pressed, scene))
        ReleasePress();
    if (dragView && !Usable(dragView, scene))
        dragView = nullptr;
    if (focused && !Usable(focused, scene)) {
        // A field that went away loses focus quietly: its owner is tearing it down.
        if (InputField* field = focused->GetInputField())
            field->focused = false;
        focused = nullptr;
    }
}

} // namespace mirvella::ui
