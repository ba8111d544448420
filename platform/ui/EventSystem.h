#pragma once
// Routes the host's input to the node tree: pointer down, move and up to the topmost shown node
// that takes touches, clicks on buttons, drags and the mouse wheel to scroll views, and keys and
// typed text to the input field that has keyboard focus. Positions are pixels from the screen's
// bottom-left corner.

#include <string_view>

#include "platform/ui/Geometry.h"
#include "platform/ui/Input.h"

namespace mirvella::ui {

class Node;
class Scene;
class ScrollView;

class EventSystem {
public:
    explicit EventSystem(Scene& scene)
        : scene(scene)
    {
    }

    // A touch that moves farther than this from where it went down is a drag, not a click.
    float dragThreshold = 10.0f; // pixels
    // The clipboard for copy and paste; not owned; nullptr: none.
    void SetClipboard(Clipboard* newClipboard) { clipboard = newClipboard; }
    Clipboard* GetClipboard() const { return clipboard; }

    // The touch went down: the topmost node that takes touches is pressed; an input field there
    // gets keyboard focus, anything else removes it. Returns the node hit, or nullptr.
    Node* PointerDown(Vec2 p);
    // The touch moved: past the threshold, a drag that began inside a scroll view's viewport
    // scrolls that view (the pressed button then does not click).
    void PointerMove(Vec2 p);
    // The touch went up: a button clicks when the touch went down on it, ends on it and did not
    // drag. Returns whether a button clicked.
    bool PointerUp(Vec2 p);
    // The wheel turned over `p`: the scroll view under it scrolls, positive notches toward the
    // top of the content.
    void Wheel(Vec2 p, float notches);
    // An editing key; returns whether the focused input field used it. Enter ends the editing.
    bool KeyDown(const KeyEvent& key);
    // Typed text (UTF-8); returns whether the focused input field took any of it.
    bool TextInput(std::string_view utf8);

    // The topmost shown node that takes touches at `p`, inside every clipping ancestor; nullptr.
    Node* HitTest(Vec2 p) const;
    // The scroll view whose viewport contains `p` among `node` and its ancestors, or nullptr.
    static ScrollView* ScrollViewAt(Node* node, Vec2 p);

    Node* Focused() const { return focused; }
    bool HasFocus() const { return focused != nullptr; } // the host lets Backspace edit then
    // Gives focus to a node with an input field (nullptr or another node: removes focus).
    void SetFocus(Node* node);
    void ClearFocus() { SetFocus(nullptr); }
    Node* Pressed() const { return pressed; }
    bool IsDragging() const { return dragging; }

    // Drops every reference to nodes that are hidden or destroyed; the scene calls it each frame
    // and before it frees nodes.
    void Validate();

private:
    void ReleasePress();

    Scene& scene;
    Clipboard* clipboard = nullptr;
    Node* pressed = nullptr;  // the node the touch went down on
    Node* dragView = nullptr; // the node with the scroll view the touch may drag
    Node* focused = nullptr;
    Vec2 downPos{};
    Vec2 lastPos{};
    bool isDown = false;
    bool dragging = false;
};

} // namespace mirvella::ui
