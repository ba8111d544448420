#pragma once
// A vertical scroll view: a viewport that clips, a content node that moves inside it, and an
// optional scroll bar whose handle is sized by viewport ÷ content. The scroll position runs from
// 0 (content top at the viewport top) to content height − viewport height.

#include <string>

#include "platform/ui/Component.h"

namespace mirvella::ui {

class Node;

class ScrollView : public Component {
public:
    // Children by path from this node; an empty viewport path is this node itself, an empty
    // scroll bar or handle path means none.
    std::string viewportPath = "Viewport";
    std::string contentPath = "Viewport/Content";
    std::string scrollbarPath = "Scrollbar";
    std::string handlePath = "Scrollbar/Handle";
    float wheelStep = 40.0f; // pixels per wheel notch

    Node* Viewport() const;
    Node* Content() const;
    Node* Scrollbar() const;
    Node* Handle() const;

    float ViewportHeight() const; // 0 without a viewport
    float ContentHeight() const;  // the content's height × its vertical scale; 0 without content
    float MaxScroll() const;      // max(0, content − viewport)
    // How far the content is scrolled down from its top, pixels (read from the content's place).
    float ScrollY() const;
    // Moves the content; the value is clamped to [0, MaxScroll()].
    void SetScrollY(float y);
    void ScrollBy(float dy) { SetScrollY(ScrollY() + dy); }
    void ScrollToTop() { SetScrollY(0.0f); }
    // 1 at the top, 0 at the bottom (1 when nothing scrolls).
    float NormalizedPosition() const;

    // Clamps the position after the content or viewport changed size, marks the viewport as
    // clipping and places the scroll bar's handle. The scene calls it every frame.
    void Refresh();
};

} // namespace mirvella::ui
